#include "report/PicturePlacement.h"

#include <algorithm>
#include <cmath>

namespace fotarium {

namespace {

// Half the spare room, in whole units, as the picture is moved to the middle.
double halfSpare(double boxLength, double length) { return std::floor((boxLength - length) / 2); }

} // namespace

QRectF placePicture(const QRectF& box, const QSize& picture, const PictureFit& fit, const QRectF& limit)
{
    if (picture.isEmpty())
        return QRectF(box.topLeft(), QSizeF(0, 0));
    const double width = picture.width();
    const double height = picture.height();

    if (fit.autoSize) {
        const double roomX = limit.right() - box.left();
        const double roomY = limit.bottom() - box.top();
        const double scale = std::min({1.0, roomX / width, roomY / height});
        if (scale >= 1.0)
            return QRectF(box.topLeft(), QSizeF(width, height));
        // Rounded down, so that the scaled picture ends inside the printable area.
        return QRectF(box.topLeft(), QSizeF(std::max(1.0, std::floor(width * scale)),
                                            std::max(1.0, std::floor(height * scale))));
    }

    QSizeF size(width, height);
    if (fit.stretch && fit.keepAspect) {
        const double scale = std::min(box.width() / width, box.height() / height);
        size = QSizeF(std::round(width * scale), std::round(height * scale));
    } else if (fit.stretch) {
        size = box.size();
    }
    QPointF corner = box.topLeft();
    if (fit.centre)
        corner += QPointF(halfSpare(box.width(), size.width()), halfSpare(box.height(), size.height()));
    return QRectF(corner, size);
}

} // namespace fotarium
