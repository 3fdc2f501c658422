// The stepped fill of a gradient, shared by the printed gradient objects and
// the gradient panels on screen.
#pragma once

#include <QColor>

namespace fotarium {

// The colour of step i of n between two colours, as the stepped fill draws it.
QColor gradientStep(const QColor& start, const QColor& end, int step, int steps);

} // namespace fotarium
