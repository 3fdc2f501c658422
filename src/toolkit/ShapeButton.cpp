/*
 * Paints a button by hand: QAbstractButton supplies the pressed and focus states, and paintEvent
 * turns them into colours. Setting the gradient stores two colours and asks for a repaint. The
 * size hint measures the same font that the painting uses, so the caption fits.
 */
#include "toolkit/ShapeButton.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace fotarium {

ShapeButton::ShapeButton(const QString& caption, QWidget* parent) : QAbstractButton(parent)
{
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

void ShapeButton::setGradient(const QColor& start, const QColor& end)
{
    start_ = start;
    end_ = end;
    update();
}

QSize ShapeButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 20, metrics.height() + 10);
}

void ShapeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel outline on pixel centres, so it stays sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    // The shorter side decides: a 90 by 30 button has a box of 89 by 29 and a radius of about 9.7.
    const qreal radius = qMin(box.height(), box.width()) / 3;
    shape.addRoundedRect(box, radius, radius);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    const bool pressed = isDown();
    fill.setColorAt(0, pressed ? end_ : start_);
    fill.setColorAt(1, pressed ? start_ : end_);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : QColor(0x30, 0x30, 0x30), 1));
    painter.drawPath(shape);
    painter.setPen(isEnabled() ? Qt::white : Qt::lightGray);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace fotarium
