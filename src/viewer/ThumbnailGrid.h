// The thumbnail page's view: the dataset's list as a grid of thumbnails with
// each picture's name under it, tagged records marked and the current record
// framed. It follows the current record and moves it when the user picks a
// thumbnail; a right click first makes the record under the mouse current.
// Only what is painted asks for thumbnails, so a list of a million records
// costs no more than the screen it shows.
#pragma once

#include <QListView>
#include <QStringList>

namespace fotarium {

class PixTableModel;
class ThumbnailLoader;

class ThumbnailGrid : public QListView {
    Q_OBJECT
public:
    // model's first column is the one shown under each thumbnail.
    ThumbnailGrid(PixTableModel* model, ThumbnailLoader* loader, QWidget* parent = nullptr);

    PixTableModel* pixModel() const { return model_; }
    ThumbnailLoader* loader() const { return loader_; }
    // The thumbnails' side in pixels (the loader's size), which sets the cells.
    void sizeChanged();
    // The file of a row of the list: its Path followed by its Name.
    QString fileAt(int row) const;
    // Asked for by the delegate while it paints a thumbnail that is not ready.
    void wantThumbnail(const QString& fileName);

signals:
    void dblClick(); // a double click on a thumbnail, or Enter

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followDataset(int row);

    PixTableModel* model_;
    ThumbnailLoader* loader_;
    QStringList wanted_;
    bool collecting_ = false;
    bool following_ = false;
};

} // namespace fotarium
