// A picture's perceptual fingerprint, which stays nearly the same when the
// picture is saved again at another size or quality, and the closer look
// that confirms two pictures with near fingerprints really look the same.
// Both work on the picture decoded at an eighth of its size (libjpeg scales
// in the DCT, so this costs a fraction of a full decode), upright.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace fotarium {

struct EighthPicture {
    QImage image;   // about an eighth of the full size, upright
    QSize fullSize; // upright
};

// Decodes the file at an eighth of its size (other formats than JPEG: whole,
// then scaled). Throws Error naming the file when it cannot be decoded, and
// when libjpeg found it truncated or corrupt: a damaged picture must not be
// matched by its grey rest.
EighthPicture decodeEighth(const QString& fileName);

// 64 bits from the lowest 8 x 8 frequencies of the DCT of a 32 x 32 grey copy:
// each bit says whether its coefficient lies above the median of the 63
// that are not the mean (whose bit is always 0).
quint64 perceptualHash(const QImage& picture);

// Differing bits of two fingerprints.
int hammingDistance(quint64 a, quint64 b);

// Confirming a pair. Aspect ratios of the full sizes within 1 %; both scaled
// to a common size of LikenessSide pixels on the longer side, the mean
// difference of their grey levels (0 to 255) below LikenessBound, not only
// over the whole picture but over each of its tiles of TileSide x TileSide
// pixels: a
// burst's next frame differs from the first in one place only (a face turned,
// a hand raised), which the mean of the whole would hide.
constexpr double AspectTolerance = 0.01;
constexpr int LikenessSide = 64;
constexpr int TileSide = 8;
constexpr double LikenessBound = 8.0;

struct GreyDifference {
    double mean = 0;
    double worstTile = 0; // the largest mean over one tile
};

GreyDifference greyDifference(const QImage& a, const QImage& b);
bool looksAlike(const EighthPicture& a, const EighthPicture& b);

} // namespace fotarium
