/*
 * Shows pictures at a common scale and decodes them on a small thread pool. setPictures() fills
 * shown_ with empty slots and starts the settle timer; when that fires, request() queues a decode
 * for each slot. The worker hands its result back through a queued call, so shown_ and generation_
 * are touched by the widget's own thread alone and need no lock. The generation number ties a
 * result to the set of pictures it was asked for. Painting shows whatever has arrived and a dashed
 * frame for the rest.
 */
#include "viewer/SideBySideView.h"

#include "core/GuardedConnect.h"
#include "picture/PictureFitting.h"

#include <QFile>
#include <QMetaObject>
#include <QPainter>

#include <algorithm>

namespace fotarium {

namespace {

constexpr int Gap = 12;
// About a key's repeat interval: a key held down moves on before it fires.
constexpr int SettleMs = 60;

DecodedPicture decodeToCover(const QString& fileName, int height)
{
    // A failure to open or read leaves here as an exception, which request() turns into the slot's
    // error text.
    QFile file;
    openPictureFile(fileName, file);
    return readPicture(file, fileName, QSize(0, height));
}

} // namespace

SideBySideView::SideBySideView(QWidget* parent) : QWidget(parent), decode_(decodeToCover)
{
    // Two decodes at once: the two pictures of a comparison come together.
    pool_.setMaxThreadCount(2);
    settle_.setSingleShot(true);
    settle_.setInterval(SettleMs);
    connectGuarded(&settle_, &QTimer::timeout, this, [this] {
        for (std::size_t i = 0; i < shown_.size(); ++i)
            request(i);
    });
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setMinimumSize(200, 150);
}

SideBySideView::~SideBySideView()
{
    // Decodes still waiting are dropped, but a running one uses this object to post its result, so
    // the destructor has to wait for it.
    pool_.clear();
    // The results are queued to this object; Qt drops them with it.
    pool_.waitForDone();
}

void SideBySideView::setPictures(const QStringList& files, const QStringList& captions)
{
    // For the same files in the same order only the captions change; the decoded images stay and
    // nothing flickers or is decoded again.
    if (files == this->files()) {
        for (std::size_t i = 0; i < shown_.size(); ++i)
            shown_[i].caption = captions.value(qsizetype(i));
        update();
        return;
    }
    // Clearing the pool removes waiting decodes but can't stop running ones. Their results carry
    // the old number and are ignored when they arrive.
    ++generation_;
    pool_.clear();
    shown_.clear();
    for (qsizetype i = 0; i < files.size(); ++i)
        shown_.push_back({files[i], captions.value(i), {}, {}, 0});
    // Starting a running timer begins its countdown anew, so each new set of pictures puts off the
    // decoding.
    settle_.start();
    update();
}

QStringList SideBySideView::files() const
{
    QStringList files;
    for (const Shown& shown : shown_)
        files << shown.file;
    return files;
}

bool SideBySideView::decoding() const
{
    // A slot with neither image nor error counts as decoding, which includes the settle time
    // before anything is requested.
    return std::any_of(shown_.begin(), shown_.end(), [](const Shown& shown) {
        return shown.decoded.image.isNull() && shown.error.isEmpty();
    });
}

QRect SideBySideView::pictureArea() const
{
    // The band above the pictures holds the caption: a font height of 16 gives 24.
    const int caption = fontMetrics().height() + 8;
    return rect().adjusted(Gap, caption, -Gap, -Gap);
}

void SideBySideView::request(std::size_t slot)
{
    Shown& shown = shown_[slot];
    // Decoding is in device pixels: an area 500 high on a screen of ratio 2 asks for 1000. A
    // window too small for any area still asks for 1.
    const int height = std::max(1, int(pictureArea().height() * devicePixelRatioF()));
    shown.requestedHeight = height;
    // The job gets copies of all it needs, since shown_ may be rebuilt while it runs.
    pool_.start([this, generation = generation_, slot, file = shown.file, height, decode = decode_] {
        DecodedPicture decoded;
        QString error;
        try {
            decoded = decode(file, height);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        QMetaObject::invokeMethod(this, [this, generation, slot, decoded, error] {
            if (generation != generation_ || slot >= shown_.size())
                return;
            shown_[slot].decoded = decoded;
            shown_[slot].error = error;
            update();
            emit pictureReady();
        }, Qt::QueuedConnection);
    });
}

void SideBySideView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A taller view needs a larger decode, unless the picture is at its full size already.
    const int height = int(pictureArea().height() * devicePixelRatioF());
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const Shown& shown = shown_[i];
        const bool full = !shown.decoded.image.isNull() && shown.decoded.image.size() == shown.decoded.fullSize;
        // A slot still waiting for the settle timer has requestedHeight 0 and is left to it.
        // Shrinking the view asks for nothing, as the image at hand is large enough.
        if (shown.error.isEmpty() && !full && shown.requestedHeight > 0 && height > shown.requestedHeight)
            request(i);
    }
}

void SideBySideView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (shown_.empty())
        return;
    const QRect area = pictureArea();
    std::vector<QSize> sizes;
    // The layout uses the full size and not the decoded one, so a picture decoded smaller still
    // gets its true share. A missing image stands in as 4 x 3.
    for (const Shown& shown : shown_)
        sizes.push_back(shown.decoded.image.isNull() ? QSize(4, 3) : shown.decoded.fullSize);
    const std::vector<QRect> rects = sameScaleRects(sizes, area.size(), Gap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (std::size_t i = 0; i < shown_.size() && i < rects.size(); ++i) {
        const Shown& shown = shown_[i];
        const QRect target = rects[i].translated(area.topLeft());
        // The caption just above its picture, whatever the picture's height.
        const QRect caption(target.left(), target.top() - area.top(), target.width(), area.top() - 4);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(caption, Qt::AlignHCenter | Qt::AlignBottom,
                         fontMetrics().elidedText(shown.caption, Qt::ElideMiddle, caption.width()));
        if (!shown.decoded.image.isNull()) {
            painter.drawImage(target, shown.decoded.image);
        } else {
            painter.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
            painter.drawRect(target.adjusted(0, 0, -1, -1));
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(target.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                             shown.error.isEmpty() ? QStringLiteral("Loading ...") : shown.error);
        }
    }
}

} // namespace fotarium
