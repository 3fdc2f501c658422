// Where a report's picture object draws its picture: scaled into its box with
// the aspect ratio kept, centred or not, or at its own size (auto-size).
#pragma once

#include <QRectF>
#include <QSize>

namespace fotarium {

struct PictureFit {
    bool stretch = true;    // scaled to the box; otherwise at one report unit per pixel
    bool keepAspect = true; // when stretched: by the smaller of the two scales
    bool centre = false;    // spare room split equally on both sides
    bool autoSize = false;  // the box takes the picture's own size, one unit per pixel
};

// The rectangle the picture fills, in report units. box is the object's box on
// the page; an auto-sized picture that would run past limit (the printable area)
// from the box's top-left corner is scaled down, aspect kept, to end on its edge.
QRectF placePicture(const QRectF& box, const QSize& picture, const PictureFit& fit, const QRectF& limit);

} // namespace fotarium
