/*
 * Reads the orientation out of IFD0 through ExifTiff and turns it into geometry: a size with its
 * sides swapped, or a picture mirrored and rotated. Anything but a single SHORT from 1 to 8 gives
 * 1, which leaves size and picture as they are.
 */
#include "picture/ExifOrientation.h"

#include "picture/ExifTiff.h"

#include <QTransform>

namespace fotarium {

namespace {
constexpr quint32 OrientationTag = 0x0112;
constexpr quint32 ShortType = 3;
} // namespace

int exifOrientation(QByteArrayView app1Payload)
{
    const ExifTiff tiff(app1Payload);
    const auto entry = tiff.find(tiff.firstIfd(), OrientationTag);
    quint32 value;
    // A single SHORT fills the first two bytes of the value field in either byte order, so u16
    // reads it there directly.
    if (!entry || entry->type != ShortType || entry->count != 1 || !tiff.u16(entry->valueField, value))
        return 1;
    return value >= 1 && value <= 8 ? int(value) : 1;
}

bool swapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

QSize uprightSize(const QSize& stored, int orientation)
{
    return swapsSides(orientation) ? stored.transposed() : stored;
}

QImage turnUpright(const QImage& stored, int orientation)
{
    // Mirror first (orientations 2, 4, 5, 7), then turn clockwise.
    const bool mirror = orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
    int degrees = 0;
    switch (orientation) {
    case 3: case 4: degrees = 180; break;
    case 5: case 8: degrees = 270; break;
    case 6: case 7: degrees = 90; break;
    default: break;
    }
    QImage result = mirror ? stored.mirrored(true, false) : stored;
    if (degrees != 0)
        result = result.transformed(QTransform().rotate(degrees));
    return result;
}

} // namespace fotarium
