// A read-only grid over the catalogue dataset: it follows the current record,
// moves it when the user picks a row, and tells of column changes, title
// clicks and double clicks; Enter on a row counts as a double click.
#pragma once

#include <QTableView>

namespace fotarium {

class PixTableModel;

class CatalogueGrid : public QTableView {
    Q_OBJECT
public:
    // A grid is made before the list it shows may be there (the list is
    // read meanwhile) and shows nothing until it is given its model, once.
    explicit CatalogueGrid(QWidget* parent = nullptr);
    void setPixModel(PixTableModel* model);

    PixTableModel* pixModel() const { return model_; }
    // The column that holds the cell cursor (a model column).
    int currentColumn() const { return currentColumn_; }
    // Moves the cell cursor to another column, with the column events.
    void setCurrentColumn(int column);

signals:
    void colExit(int column);  // before the current column changes
    void colEnter(int column); // after it changed
    void titleClick(int column);
    void dblClick(); // also Enter or Return on a row

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool viewportEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followDataset(int row);

    PixTableModel* model_ = nullptr;
    int currentColumn_ = 0;
    bool following_ = false;
    Qt::MouseButton titleButton_ = Qt::NoButton;
};

} // namespace fotarium
