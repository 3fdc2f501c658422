// Where the main window goes when it is first shown, and bringing it to the
// front when a second start asks.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace fotarium {

// The top-left corner for a window frame of the given outer size, centred in
// the screen's available area. Along a side where the frame is larger than the
// area it starts at the area's edge instead, so that the title bar and the
// left border stay on the screen.
QPoint centredFramePosition(const QSize& frame, const QRect& available);

// Shows the window again if minimised and asks the window manager to raise
// and activate it, with a box open over it on top. Only the window changes:
// no handler of the program runs, since none of its windows closed.
void bringToFront(QWidget& window);

} // namespace fotarium
