// The table-model adapter through which a grid shows the dataset: one row per
// record of the present order, one column per field of the grid.
#pragma once

#include "catalogue/Dataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <vector>

namespace fotarium {

class PixTableModel : public QAbstractTableModel, private DatasetListener {
    Q_OBJECT
public:
    PixTableModel(Dataset& dataset, std::vector<Field> columns, QObject* parent = nullptr);
    ~PixTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Dataset& dataset() const { return dataset_; }
    Field fieldOf(int column) const { return columns_.at(size_t(column)); }

    // Per-column look: background, text font and alignment, title font, colour and alignment.
    struct ColumnLook {
        QColor background;
        QFont font;
        QColor textColour = Qt::black;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QFont titleFont;
        QColor titleColour = Qt::black;
        Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    };
    ColumnLook& look(int column) { return looks_.at(size_t(column)); }
    const ColumnLook& look(int column) const { return looks_.at(size_t(column)); }
    // Repaints the cells and titles after a change of looks.
    void looksChanged();
    // True while rows come, go or move: a view's current index then shifts
    // with the rows (Qt moves it off a removed row before the row goes), which
    // is no choice of the user and must not move the dataset's record.
    bool reshaping() const { return reshaping_; }

signals:
    // The dataset's current record moved (not sent while controls are frozen).
    void currentRowChanged(int row);

private:
    void listChanged() override;
    void rowInserted(int row) override;
    void rowRemoved(int row) override;
    void rowChanged(int row) override;
    void rowMoved(int from, int to) override;
    void currentChanged(int row) override;

    Dataset& dataset_;
    std::vector<Field> columns_;
    std::vector<ColumnLook> looks_;
    // The row count the views were last told of; the dataset may differ from
    // it while its controls are frozen, and is told again on release.
    int rows_ = 0;
    int currentRow_ = -1;
    bool reshaping_ = false;
};

} // namespace fotarium
