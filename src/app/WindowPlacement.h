// Where the main window goes when it is first shown.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace fotarium {

// The top-left corner for a window frame of the given outer size, centred in
// the screen's available area. Along a side where the frame is larger than the
// area it starts at the area's edge instead, so that the title bar and the
// left border stay on the screen.
QPoint centredFramePosition(const QSize& frame, const QRect& available);

} // namespace fotarium
