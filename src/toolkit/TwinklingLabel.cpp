/*
 * Alternates a label's text colour with a repeating timer that runs only while the label is shown.
 * Each timeout flips the state, sets the palette and then emits the new state. Hiding stops the
 * timer but keeps the state, so the label reappears in the same colour.
 */
#include "toolkit/TwinklingLabel.h"

#include "core/GuardedConnect.h"

namespace fotarium {

TwinklingLabel::TwinklingLabel(QWidget* parent) : QLabel(parent)
{
    timer_.setInterval(2000);
    connectGuarded(&timer_, &QTimer::timeout, this, &TwinklingLabel::toggle);
    applyColour();
}

void TwinklingLabel::setColours(const QColor& colour, const QColor& twinkleColour)
{
    colour_ = colour;
    twinkleColour_ = twinkleColour;
    applyColour();
}

void TwinklingLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    timer_.start();
}

void TwinklingLabel::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QLabel::hideEvent(event);
}

void TwinklingLabel::toggle()
{
    twinkling_ = !twinkling_;
    applyColour();
    emit twinkled(twinkling_);
}

void TwinklingLabel::applyColour()
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, currentColour());
    setPalette(colours);
}

} // namespace fotarium
