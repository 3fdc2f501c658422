/*
 * Presents the review's groups as a sortable, filterable table without copying or moving a group.
 * rows_ holds positions in groups_, one for each visible row, and the cell texts, tool tips and id
 * lookup reach a group through it. A new sort column, order or folder filter is stored first, then
 * arrange() rebuilds rows_ from scratch out of both settings. Around that call the code has to
 * send the matching model signals, because attached views keep row numbers of their own.
 */
#include "viewer/ReviewGroupModel.h"

#include <QLocale>

#include <algorithm>

namespace fotarium {

QString searchName(SearchKind search)
{
    return search == SearchKind::Similar ? QStringLiteral("Similar") : QStringLiteral("Same Content");
}

QString readableSize(qint64 bytes)
{
    // Powers of 1000, as the desktop's file managers count.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

ReviewGroupModel::ReviewGroupModel(const std::vector<ReviewGroup>& groups, QObject* parent)
    : QAbstractTableModel(parent), groups_(groups)
{
    // With no filter and no sort column set yet, this makes rows_ 0, 1, 2 ..., the order of the
    // vector.
    arrange();
}

int ReviewGroupModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children, so it gets no rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

int ReviewGroupModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReviewGroupModel::data(const QModelIndex& index, int role) const
{
    // groupAt() indexes two vectors unchecked, so a row beyond the filtered list has to be turned
    // away here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ReviewGroup& group = groupAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case KeptName: return group.keptName;
        case Pictures: return group.pictures;
        case Search: return searchName(group.search);
        case Freed: return readableSize(group.freedBytes);
        default: return {};
        }
    case Qt::ToolTipRole:
        if (index.column() == KeptName)
            return group.keptFolder;
        // A negative bitsApart gives no tool tip; 0 does give one.
        if (index.column() == Search && group.bitsApart >= 0)
            return QStringLiteral("At most %1 fingerprint bits apart").arg(group.bitsApart);
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == Pictures || index.column() == Freed ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                      : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ReviewGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case KeptName: return QStringLiteral("Kept Picture");
    case Pictures: return QStringLiteral("Pictures");
    case Search: return QStringLiteral("Search");
    case Freed: return QStringLiteral("Space Freed");
    default: return {};
    }
}

void ReviewGroupModel::sort(int column, Qt::SortOrder order)
{
    if (column == sortColumn_ && order == order_)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as a view's selection, store row numbers of the old arrangement.
    // They are translated to positions in groups_ before arrange() overwrites rows_.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> groupsBefore;
    for (const QModelIndex& index : before)
        groupsBefore.push_back(rows_[std::size_t(index.row())]);
    sortColumn_ = column;
    order_ = order;
    arrange();
    // The chosen group stays chosen wherever it lands.
    std::vector<int> rowOfGroup(groups_.size(), -1);
    // This inverts rows_: with rows_ 2, 0, 1 the table becomes 1, 2, 0. Groups filtered out keep
    // -1, but no persistent index asks for them, since sorting leaves the set of visible groups as
    // it was.
    for (std::size_t row = 0; row < rows_.size(); ++row)
        rowOfGroup[std::size_t(rows_[row])] = int(row);
    QModelIndexList after;
    for (std::size_t i = 0; i < groupsBefore.size(); ++i)
        after.push_back(index(rowOfGroup[std::size_t(groupsBefore[i])], before[qsizetype(i)].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ReviewGroupModel::setFolderFilter(const QString& text)
{
    if (text == filter_)
        return;
    // A filter changes the number of rows, so this is a reset and not a layout change. Views lose
    // their current row in it; rowOf() finds a group again by its id.
    beginResetModel();
    filter_ = text;
    arrange();
    endResetModel();
}

int ReviewGroupModel::rowOf(qint64 groupId) const
{
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [&](int i) { return groups_[std::size_t(i)].id == groupId; });
    return found == rows_.end() ? -1 : int(found - rows_.begin());
}

void ReviewGroupModel::arrange()
{
    rows_.clear();
    // Blanks around the text are ignored for matching, while filter_ keeps them as typed. A filter
    // of blanks alone shows every group.
    const QString wanted = filter_.trimmed();
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (wanted.isEmpty() || groups_[i].keptFolder.contains(wanted, Qt::CaseInsensitive))
            rows_.push_back(int(i));
    if (sortColumn_ < 0)
        return;
    // Equal groups keep the order of groups_ in both directions, because descending swaps the
    // arguments and does not reverse the result. With picture counts 3, 2, 3 ascending gives rows
    // 1, 0, 2 and descending 0, 2, 1.
    std::stable_sort(rows_.begin(), rows_.end(), [this](int a, int b) {
        const ReviewGroup& x = groups_[std::size_t(a)];
        const ReviewGroup& y = groups_[std::size_t(b)];
        return order_ == Qt::AscendingOrder ? less(x, y) : less(y, x);
    });
}

bool ReviewGroupModel::less(const ReviewGroup& a, const ReviewGroup& b) const
{
    // Each case is a strict comparison, which the sort requires: equal values must give false both
    // ways. An unknown column makes all groups equal and so leaves their order alone.
    switch (sortColumn_) {
    case KeptName: return collator_.compare(a.keptName, b.keptName) < 0;
    case Pictures: return a.pictures < b.pictures;
    case Search: return a.search < b.search;
    case Freed: return a.freedBytes < b.freedBytes;
    default: return false;
    }
}

} // namespace fotarium
