/*
 * Scales a column in proportion: 100 pixels become 125 when the window grows from 800 to 1000.
 */
#include "app/ColumnScaling.h"

#include <cmath>

namespace fotarium {

int scaledColumnWidth(int columnWidth, int width, int lastWidth)
{
    if (lastWidth == 0)
        return columnWidth;
    return int(std::round(double(columnWidth) * width / lastWidth));
}

} // namespace fotarium
