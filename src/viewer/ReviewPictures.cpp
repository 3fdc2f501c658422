/*
 * Turns review records into a horizontal strip of thumbnails with text below. lookAt() joins a
 * record with the facts read from its file, and the model keeps those pairs as one list that is
 * replaced as a whole. The delegate takes each pair straight from the model and the thumbnail from
 * the loader the view holds; the loader's ready signal repaints the strip, which fetches the
 * images anew. After the model gets new pictures, wantThumbnails() has to be called to ask the
 * loader for them.
 */
#include "viewer/ReviewPictures.h"

#include "core/DateTimeText.h"
#include "core/GuardedConnect.h"
#include "viewer/ReviewGroupModel.h"
#include "viewer/ThumbnailLoader.h"

#include <QFileInfo>
#include <QPainter>
#include <QStyledItemDelegate>

namespace fotarium {

// The facts are a snapshot taken here. Painting and tool tips work from that copy, so a file that
// changes later shows its old facts until its record is looked at again.
ReviewPicture lookAt(const ReviewRecord& record)
{
    ReviewPicture picture{record, {}};
    if (record.state != RecordState::Deleted)
        picture.facts = readPictureFacts(record.file);
    return picture;
}

QString recordStatus(const ReviewRecord& record)
{
    const QString tag = record.tagged ? QStringLiteral("Tagged") : QStringLiteral("Kept");
    // Deleted hides the tag, since there is no record left to act on; Changed keeps it, as the tag
    // still counts.
    switch (record.state) {
    case RecordState::Deleted: return QStringLiteral("Deleted");
    case RecordState::Changed: return QStringLiteral("Changed, ") + tag.toLower();
    case RecordState::Present: break;
    }
    return tag;
}

QStringList pictureFacts(const ReviewPicture& picture)
{
    // The path is the first line, and the delegate relies on that when it shortens the text. At
    // most six lines come out: path, size, file time, date taken, camera and reference folder. A
    // deleted record or an unreadable file has one line of explanation in place of the middle
    // four.
    const PictureFacts& facts = picture.facts;
    QStringList lines{picture.record.file};
    if (picture.record.state == RecordState::Deleted) {
        lines << QStringLiteral("No record any more");
    } else if (!facts.problem.isEmpty()) {
        lines << facts.problem;
    } else {
        QString size = readableSize(facts.size);
        // The pixel size is left out when the header gave none, so the line may hold the length
        // alone.
        if (!facts.pixels.isEmpty())
            size += QStringLiteral(", %1 x %2").arg(facts.pixels.width()).arg(facts.pixels.height());
        lines << size << QStringLiteral("File time ") + displayDateTime(facts.modified);
        if (facts.exif.taken.isValid())
            lines << QStringLiteral("Taken ") + displayDateTime(facts.exif.taken);
        if (!facts.exif.camera.isEmpty())
            lines << QStringLiteral("Camera ") + facts.exif.camera;
    }
    if (picture.record.underReference)
        lines << QStringLiteral("In a reference folder");
    return lines;
}

void ReviewPicturesModel::setPictures(std::vector<ReviewPicture> pictures)
{
    // The reset makes views drop every index into the old list before it is replaced.
    beginResetModel();
    pictures_ = std::move(pictures);
    endResetModel();
}

int ReviewPicturesModel::rowOf(qint64 ref) const
{
    for (std::size_t row = 0; row < pictures_.size(); ++row)
        if (pictures_[row].record.ref == ref)
            return int(row);
    return -1;
}

int ReviewPicturesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(pictures_.size());
}

QVariant ReviewPicturesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ReviewPicture& picture = at(index.row());
    switch (role) {
    case Qt::DisplayRole: return QFileInfo(picture.record.file).fileName();
    case Qt::ToolTipRole: return pictureFacts(picture).join(QLatin1Char('\n'));
    case StatusRole: return recordStatus(picture.record);
    case FactsRole: return pictureFacts(picture);
    default: return {};
    }
}

namespace {

constexpr int Padding = 6;
constexpr int CellWidth = 240;
constexpr int FactLines = 7; // the name, then the facts and the status

// Draws one picture's cell. It reads the model through the view and not through the item roles, so
// it works only in a view whose indexes come from picturesModel().
class PictureDelegate : public QStyledItemDelegate {
public:
    explicit PictureDelegate(ReviewPicturesView* view) : QStyledItemDelegate(view), view_(view) {}

    static QSize cellSize(int side, const QFontMetrics& metrics)
    {
        // The three paddings lie above the thumbnail, between it and the name, and at the bottom;
        // the extra text line is the name in bold. With a side of 160 and a font height of 16 the
        // cell is 160 + 18 + 128 = 306 high.
        return {CellWidth, side + 3 * Padding + (FactLines + 1) * metrics.height()};
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return cellSize(sideOf(view_->loader()->size()), option.fontMetrics);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ReviewPicture& picture = view_->picturesModel()->at(index.row());
        const ReviewRecord& record = picture.record;
        const int side = sideOf(view_->loader()->size());
        const QRect cell = option.rect.adjusted(2, 2, -2, -2);
        // The thumbnail's square is centred across the cell: a cell 236 wide with a side of 160
        // leaves 38 on the left.
        const QRect area(cell.left() + (cell.width() - side) / 2, cell.top() + Padding, side, side);
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(cell, option.palette.color(QPalette::Highlight).lighter(170));
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 3));
            painter->drawRect(cell.adjusted(1, 1, -2, -2));
        }

        // A deleted record doesn't ask the loader, so a file that still lies at that path is not
        // shown for it.
        const QImage thumbnail = record.state == RecordState::Deleted ? QImage()
                                                                      : view_->loader()->thumbnail(record.file);
        if (!thumbnail.isNull()) {
            // Large thumbnails shrink to fit, small ones are not enlarged. In a square of 160, one
            // of 320 x 240 is drawn at 160 x 120, and one of 100 x 80 stays as it is.
            QRect target(QPoint(), thumbnail.size().scaled(area.size(), Qt::KeepAspectRatio).boundedTo(thumbnail.size()));
            target.moveCenter(area.center());
            painter->drawImage(target, thumbnail);
        } else {
            painter->setPen(QPen(QColor(160, 160, 160), 1, Qt::DashLine));
            const QRect frame = area.adjusted(side / 8, side / 8, -side / 8, -side / 8);
            painter->drawRect(frame);
            // The dashed frame alone means the thumbnail is still to come; the cross marks one
            // that will not be shown.
            if (record.state == RecordState::Deleted || view_->loader()->failed(record.file)) {
                painter->setPen(QPen(QColor(190, 60, 60), 2));
                painter->drawLine(frame.topLeft(), frame.bottomRight());
                painter->drawLine(frame.topRight(), frame.bottomLeft());
            }
        }

        // The status as a badge on the picture: red for what "Del Tag" would
        // delete, green for what stays, grey for a record that is gone.
        const QString status = recordStatus(record);
        // Deleted is tested first, so a deleted record is grey even if it was tagged.
        const QColor colour = record.state == RecordState::Deleted ? QColor(110, 110, 110)
                              : record.tagged                     ? QColor(Qt::red)
                                                                  : QColor(0, 130, 60);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        // The name below is drawn in the same bold font, so these metrics also decide where it is
        // shortened.
        const QFontMetrics boldMetrics(bold);
        QRect badge(0, 0, boldMetrics.horizontalAdvance(status) + 10, boldMetrics.height() + 2);
        badge.moveTopRight(area.topRight());
        painter->setPen(QPen(colour, 2));
        painter->setBrush(Qt::white);
        painter->drawRoundedRect(badge, 4, 4);
        painter->drawText(badge, Qt::AlignCenter, status);
        // The white brush has to go before the next rectangle, which would otherwise be filled and
        // cover the thumbnail. That rectangle frames a tagged picture with the badge's red pen,
        // still set.
        painter->setBrush(Qt::NoBrush);
        if (record.tagged && record.state != RecordState::Deleted)
            painter->drawRect(area.adjusted(0, 0, -1, -1));

        QRect line(cell.left() + Padding, area.bottom() + Padding, cell.width() - 2 * Padding, option.fontMetrics.height());
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                          boldMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, line.width()));
        painter->setFont(option.font);
        const QStringList facts = pictureFacts(picture);
        // The line moves down before each fact is drawn, so the first lands just below the name.
        // The limit of FactLines matches the room cellSize() reserves; further lines would run out
        // of the cell.
        for (qsizetype i = 0; i < facts.size() && i < FactLines; ++i) {
            line.translate(0, option.fontMetrics.height());
            // The path keeps its end, which tells the copies apart.
            painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(facts[i], i == 0 ? Qt::ElideLeft : Qt::ElideRight, line.width()));
        }
    }

private:
    ReviewPicturesView* view_;
};

} // namespace

ReviewPicturesView::ReviewPicturesView(ReviewPicturesModel* model, ThumbnailLoader* loader, QWidget* parent)
    : QListView(parent), model_(model), loader_(loader)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The view is the delegate's parent and deletes it; setItemDelegate() takes no ownership.
    setItemDelegate(new PictureDelegate(this));
    setModel(model);
    // The grid is worked out once, from the loader's thumbnail size and the view's font at this
    // moment. A later change of either does not resize the cells.
    const QSize cell = PictureDelegate::cellSize(sideOf(loader_->size()), fontMetrics());
    setGridSize(cell);
    // Room for the horizontal scroll bar is included, so that its appearing does not cut off the
    // last lines of text.
    setMinimumHeight(cell.height() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * frameWidth());
    // The whole strip is repainted whichever file became ready, and paint() then asks the loader
    // for each visible thumbnail again.
    connectGuarded(loader_, &ThumbnailLoader::thumbnailReady, this, [this] { viewport()->update(); });
}

void ReviewPicturesView::wantThumbnails()
{
    QStringList files;
    // Deleted records and files whose header could not be read are left out, as no thumbnail is to
    // be expected from them.
    for (const ReviewPicture& picture : model_->pictures())
        if (picture.record.state != RecordState::Deleted && picture.facts.problem.isEmpty())
            files << picture.record.file;
    loader_->want(files);
}

} // namespace fotarium
