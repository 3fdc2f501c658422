/*
 * Mixes two colours channel by channel for one gradient step.
 */
#include "report/GradientStep.h"

namespace fotarium {

QColor gradientStep(const QColor& start, const QColor& end, int step, int steps)
{
    if (steps <= 1)
        return start;
    // Dividing by steps - 1 makes the last step exactly end.
    auto mix = [&](int a, int b) { return a + (b - a) * step / (steps - 1); };
    return QColor(mix(start.red(), end.red()), mix(start.green(), end.green()),
                  mix(start.blue(), end.blue()));
}

} // namespace fotarium
