#include "viewer/ThumbnailGrid.h"

#include "core/GuardedConnect.h"
#include "viewer/PixTableModel.h"
#include "viewer/ThumbnailLoader.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QPaintEvent>
#include <QStyledItemDelegate>

namespace fotarium {

namespace {

constexpr int Padding = 6;
constexpr int Frame = 3;

class ThumbnailDelegate : public QStyledItemDelegate {
public:
    explicit ThumbnailDelegate(ThumbnailGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    static QSize cellSize(int side, const QFontMetrics& metrics)
    {
        return {side + 2 * Padding, side + 3 * Padding + metrics.height()};
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return cellSize(sideOf(grid_->loader()->size()), option.fontMetrics);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int side = sideOf(grid_->loader()->size());
        const QRect cell = option.rect;
        const QRect picture(cell.left() + Padding, cell.top() + Padding, side, side);
        const Dataset& dataset = grid_->pixModel()->dataset();
        const int row = index.row();
        if (row == dataset.currentRow()) {
            painter->fillRect(cell, option.palette.color(QPalette::Highlight).lighter(170));
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), Frame));
            painter->drawRect(cell.adjusted(1, 1, -2, -2));
        }

        const QString file = grid_->fileAt(row);
        const QImage thumbnail = grid_->loader()->thumbnail(file);
        if (!thumbnail.isNull()) {
            QRect target(QPoint(), thumbnail.size().scaled(picture.size(), Qt::KeepAspectRatio).boundedTo(thumbnail.size()));
            target.moveCenter(picture.center());
            painter->drawImage(target, thumbnail);
        } else {
            // A placeholder until it comes; a cross for a picture that cannot be read.
            painter->setPen(QPen(QColor(160, 160, 160), 1, Qt::DashLine));
            const QRect frame = picture.adjusted(side / 8, side / 8, -side / 8, -side / 8);
            painter->drawRect(frame);
            if (grid_->loader()->failed(file)) {
                painter->setPen(QPen(QColor(190, 60, 60), 2));
                painter->drawLine(frame.topLeft(), frame.bottomRight());
                painter->drawLine(frame.topRight(), frame.bottomLeft());
            } else {
                grid_->wantThumbnail(file);
            }
        }

        const QString tag = dataset.textAt(row, Field::Tag);
        if (!tag.trimmed().isEmpty()) {
            // The tag as the grids show it: red and bold, on a white badge.
            QFont font = option.font;
            font.setBold(true);
            painter->setFont(font);
            const QFontMetrics metrics(font);
            QRect badge(0, 0, std::max(metrics.height(), metrics.horizontalAdvance(tag) + 8), metrics.height());
            badge.moveTopRight(picture.topRight());
            painter->setPen(QPen(Qt::red, 2));
            painter->setBrush(Qt::white);
            painter->drawRoundedRect(badge, 4, 4);
            painter->drawText(badge, Qt::AlignCenter, tag);
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(Qt::red, 2));
            painter->drawRect(picture.adjusted(0, 0, -1, -1));
        }

        const QRect text(cell.left() + Padding, picture.bottom() + Padding, side, option.fontMetrics.height());
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        const QString name = index.data(Qt::DisplayRole).toString();
        painter->drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(name, Qt::ElideMiddle, text.width()));
    }

private:
    ThumbnailGrid* grid_;
};

} // namespace

ThumbnailGrid::ThumbnailGrid(PixTableModel* model, ThumbnailLoader* loader, QWidget* parent)
    : QListView(parent), model_(model), loader_(loader)
{
    // A grid laid out in rows, as icon views are, but in list mode: the icon
    // mode keeps a position for every item, which a million records would
    // make a hundred megabytes.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new ThumbnailDelegate(this));
    setModel(model);
    setModelColumn(0);
    sizeChanged();

    connectGuarded(model_, &PixTableModel::currentRowChanged, this, &ThumbnailGrid::followDataset);
    connectGuarded(model_, &QAbstractItemModel::modelReset, this, [this] {
        loader_->forgetFailures();
        followDataset(model_->dataset().currentRow());
    });
    // Whole screens are repainted as thumbnails come, so that each paint
    // names every picture still missing on screen.
    connectGuarded(loader_, &ThumbnailLoader::thumbnailReady, this, [this] { viewport()->update(); });
    followDataset(model_->dataset().currentRow());
}

void ThumbnailGrid::sizeChanged()
{
    const QSize cell = ThumbnailDelegate::cellSize(sideOf(loader_->size()), fontMetrics());
    setGridSize(cell);
    verticalScrollBar()->setSingleStep(cell.height() / 4);
    // Laying out a million cells takes a while: a page not shown is laid
    // out when it is (the new grid size asks for it).
    if (isVisible())
        doItemsLayout();
    followDataset(model_->dataset().currentRow());
    viewport()->update();
}

QString ThumbnailGrid::fileAt(int row) const
{
    const Dataset& dataset = model_->dataset();
    return dataset.textAt(row, Field::Path) + dataset.textAt(row, Field::Name);
}

void ThumbnailGrid::wantThumbnail(const QString& fileName)
{
    if (collecting_)
        wanted_.append(fileName);
}

void ThumbnailGrid::paintEvent(QPaintEvent* event)
{
    // Only a paint of the whole screen knows all that is on it; a partial
    // one (a record changed) leaves the queue as it was.
    wanted_.clear();
    collecting_ = event->rect().contains(viewport()->rect());
    QListView::paintEvent(event);
    if (collecting_)
        loader_->want(wanted_);
    collecting_ = false;
}

void ThumbnailGrid::followDataset(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    following_ = true;
    const QModelIndex target = model_->index(row, 0);
    if (currentIndex() != target)
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    // Scrolling needs the cells laid out: a page not shown scrolls to the
    // current record when it comes to the front.
    if (isVisible())
        scrollTo(target);
    following_ = false;
    viewport()->update();
}

void ThumbnailGrid::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    followDataset(model_->dataset().currentRow());
}

void ThumbnailGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    viewport()->update();
    // The dataset's record stays authoritative while rows change.
    if (following_ || model_->reshaping() || !current.isValid())
        return;
    if (current.row() != model_->dataset().currentRow())
        model_->dataset().moveTo(current.row());
}

bool ThumbnailGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) {
        // The popup acts on the current record: the one under the mouse becomes it.
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        if (const QModelIndex index = indexAt(menu->pos()); index.isValid() && index != currentIndex())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    return QListView::viewportEvent(event);
}

void ThumbnailGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit dblClick();
}

void ThumbnailGrid::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        event->accept();
        emit dblClick();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace fotarium
