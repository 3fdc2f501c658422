/*
 * Holds one image, paints it and turns left-button events into signals. The setters store their
 * value and call update(), so the painting itself follows later from the event loop.
 */
#include "viewer/PictureView.h"

#include <QMouseEvent>
#include <QPainter>

namespace fotarium {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {}

void PictureView::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
    emit pictureChanged();
}

void PictureView::setStretched(bool stretched)
{
    stretched_ = stretched;
    update();
}

void PictureView::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretching fills the control whatever the picture's proportions, so whoever sizes the
    // control has to keep them.
    if (stretched_)
        painter.drawImage(rect(), picture_);
    else
        painter.drawImage(QPoint(0, 0), picture_);
}

void PictureView::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the control and released outside is no click. A double click emits
    // clicked, doubleClicked and clicked again.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void PictureView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press of a double click; its release is a click like any other.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace fotarium
