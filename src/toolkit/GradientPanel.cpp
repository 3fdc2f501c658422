/*
 * Paints stripes of solid colour from the top right corner to the bottom left, then a frame and an
 * optional caption over them. The setters store a value and ask for a repaint.
 */
#include "toolkit/GradientPanel.h"

#include "report/GradientStep.h"

#include <QLinearGradient>
#include <QPainter>

namespace fotarium {

GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void GradientPanel::setCaption(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    update();
}

void GradientPanel::setStartColour(const QColor& colour)
{
    start_ = colour;
    update();
}

void GradientPanel::setEndColour(const QColor& colour)
{
    end_ = colour;
    update();
}

void GradientPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient fill(rect().topRight(), rect().bottomLeft());
    for (int i = 0; i < steps_; ++i) {
        const QColor colour = gradientStep(start_, end_, i, steps_);
        fill.setColorAt(double(i) / steps_, colour);
        // The stripe ends just short of the next one's start, since a second stop at the same
        // position would replace the first. With 4 steps the first stripe runs from 0 to 0.249999.
        fill.setColorAt(double(i + 1) / steps_ - 1e-6, colour);
    }
    painter.fillRect(rect(), fill);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!caption_.isEmpty()) {
        painter.setPen(Qt::white);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, caption_);
    }
}

} // namespace fotarium
