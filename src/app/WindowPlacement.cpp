#include "app/WindowPlacement.h"

#include <algorithm>

namespace fotarium {

QPoint centredFramePosition(const QSize& frame, const QRect& available)
{
    return {available.left() + std::max(0, (available.width() - frame.width()) / 2),
            available.top() + std::max(0, (available.height() - frame.height()) / 2)};
}

} // namespace fotarium
