// The Exif orientation of a photo (how the camera was held) and turning a
// decoded picture upright by it.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace fotarium {

// The orientation tag (0x0112) of IFD0 in the payload of an APP1 segment that
// begins "Exif\0\0": 1 to 8 as the tag gives it, 1 when the payload is not
// Exif, has no such tag, or is malformed. Every offset is checked against the
// payload, whichever byte order it declares.
int exifOrientation(QByteArrayView app1Payload);

// Orientations 5 to 8 turn the picture by a quarter: width and height swap.
bool swapsSides(int orientation);
QSize uprightSize(const QSize& stored, int orientation);

// The stored picture turned and mirrored so that it shows upright.
QImage turnUpright(const QImage& stored, int orientation);

} // namespace fotarium
