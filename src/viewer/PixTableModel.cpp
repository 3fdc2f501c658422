/*
 * Presents the dataset to Qt's views as a table and turns the dataset's notifications into model
 * signals. Cell texts are read from the dataset on demand; only the row count and the current row
 * are kept here, as the views were last told of them. Changes of shape hold reshaping_ true around
 * their begin and end calls, so that views can tell a shifted index from a choice. The model is a
 * listener from its constructor to its destructor, so the dataset must outlive it.
 */
#include "viewer/PixTableModel.h"

namespace fotarium {

PixTableModel::PixTableModel(Dataset& dataset, std::vector<Field> columns, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), columns_(std::move(columns)), looks_(columns_.size())
{
    rows_ = dataset_.Active() ? dataset_.RecordCount() : 0;
    currentRow_ = dataset_.currentRow();
    dataset_.addListener(this);
}

PixTableModel::~PixTableModel() { dataset_.removeListener(this); }

int PixTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int PixTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant PixTableModel::data(const QModelIndex& index, int role) const
{
    // Checked against the dataset and not rows_, which can be larger while the controls are
    // frozen: a view that asks for a row already gone gets an empty value.
    if (!index.isValid() || index.row() >= dataset_.RecordCount())
        return {};
    const ColumnLook& columnLook = look(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return dataset_.textAt(index.row(), fieldOf(index.column()));
    case Qt::FontRole:
        return columnLook.font;
    case Qt::ForegroundRole:
        return columnLook.textColour;
    case Qt::BackgroundRole:
        return columnLook.background;
    case Qt::TextAlignmentRole:
        return int(columnLook.alignment);
    default:
        return {};
    }
}

QVariant PixTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The record indicator: a mark beside the current record.
        if (role == Qt::DisplayRole)
            return section == currentRow_ ? QStringLiteral("\u25B6") : QString();
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    const ColumnLook& columnLook = look(section);
    switch (role) {
    case Qt::DisplayRole:
        return fieldName(fieldOf(section));
    case Qt::FontRole:
        return columnLook.titleFont;
    case Qt::ForegroundRole:
        return columnLook.titleColour;
    case Qt::TextAlignmentRole:
        return int(columnLook.titleAlignment);
    default:
        return {};
    }
}

Qt::ItemFlags PixTableModel::flags(const QModelIndex& index) const
{
    // Read-only: tags are set and cleared by the tag commands alone.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void PixTableModel::looksChanged()
{
    // Without rows there is no valid last index to name, so only the titles are announced.
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void PixTableModel::listChanged()
{
    reshaping_ = true;
    beginResetModel();
    rows_ = dataset_.Active() ? dataset_.RecordCount() : 0;
    // Taken over without currentRowChanged; the reset itself makes the views fetch the row
    // headers, and with them the mark, anew.
    currentRow_ = dataset_.currentRow();
    endResetModel();
    reshaping_ = false;
}

void PixTableModel::rowInserted(int row)
{
    reshaping_ = true;
    beginInsertRows({}, row, row);
    // The count changes between the two calls because beginInsertRows() tells the views while they
    // must still see the old number of rows, and endInsertRows() when they must see the new one.
    ++rows_;
    endInsertRows();
    reshaping_ = false;
}

void PixTableModel::rowRemoved(int row)
{
    reshaping_ = true;
    beginRemoveRows({}, row, row);
    --rows_;
    endRemoveRows();
    reshaping_ = false;
}

void PixTableModel::rowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void PixTableModel::rowMoved(int from, int to)
{
    // Qt refuses a move of a row onto itself, and endMoveRows() must not follow a refused
    // beginMoveRows(), so this case is handled as a plain change.
    if (from == to) {
        rowChanged(to);
        return;
    }
    // Qt counts the destination before the move; the dataset counts it after.
    reshaping_ = true;
    // Moving row 1 to 3 passes 4, the row it lands in front of in the old numbering; moving row 3
    // to 1 passes 1 unchanged.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    endMoveRows();
    reshaping_ = false;
    rowChanged(to);
}

void PixTableModel::currentChanged(int row)
{
    const int old = currentRow_;
    // Set before the signals, because headerData() compares with it when the views ask again: the
    // old row then loses its mark and the new one gains it.
    currentRow_ = row;
    // The old row may no longer exist: if it was row 4 of 5 and has been removed, rows_ is 4 and
    // there is no header left to refresh.
    if (old >= 0 && old < rows_)
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rows_)
        emit headerDataChanged(Qt::Vertical, row, row);
    emit currentRowChanged(row);
}

} // namespace fotarium
