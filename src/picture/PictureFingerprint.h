// A picture's perceptual fingerprint, which stays nearly the same when the
// picture is saved again at another size or quality. It works on the picture
// decoded at an eighth of its size (libjpeg scales in the DCT, so this costs
// a fraction of a full decode), upright, as does the closer look.
#pragma once

#include <atomic>

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

namespace fotarium {

constexpr int MinimumSide = 128;

struct EighthPicture {
    QImage image;   // about an eighth of the full size, upright
    QSize fullSize; // upright
    // Where the full picture lies in the image's pixels. libjpeg's scaled
    // pixels each cover a whole block of the stored picture, the last one in
    // a row or column only part of one; once turned upright, that part may
    // lie first. Comparing pictures on the same grid of their own pixels
    // needs to know.
    QRectF area;
};

// Decodes the file at an eighth of its size (other formats than JPEG: whole,
// then scaled), or larger for a small picture, whose eighth would be too
// small for the closer look: at least MinimumSide pixels on the longer side
// where the picture has them. Throws Error naming the file when it cannot be decoded, and
// when libjpeg found it truncated or corrupt: a damaged picture must not be
// matched by its grey rest. A JPEG being decoded when cancelled is set ends
// at once, with Error.
EighthPicture decodeEighth(const QString& fileName, const std::atomic<bool>* cancelled = nullptr);

// 64 bits from the lowest 8 x 8 frequencies of the DCT of a 32 x 32 grey copy:
// each bit says whether its coefficient lies above the median of the 63
// that are not the mean (whose bit is always 0).
quint64 perceptualHash(const QImage& picture);

// Differing bits of two fingerprints.
int hammingDistance(quint64 a, quint64 b);

} // namespace fotarium
