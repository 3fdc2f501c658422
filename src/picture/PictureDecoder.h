// Decoding picture files for display, copying and printing, always upright.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

class QFile;
class QIODevice;

namespace fotarium {

// The largest picture we decode, in pixels of its full size: 2^27, about 134
// megapixels (16384 x 8192), which is 512 MiB as 32-bit pixels. Copying and
// printing decode at full size, and a progressive JPEG needs a buffer of that
// size at any scale, so a larger declared size is refused before anything is
// allocated, whatever its scale on screen.
constexpr qint64 PixelBudget = qint64(1) << 27;

// The most memory libjpeg may take for its own buffers (a progressive
// picture's coefficients), and the most scans a progressive picture may have.
constexpr long JpegMemoryLimit = 512L << 20;
constexpr int JpegScanLimit = 500;

struct DecodedPicture {
    QImage image;         // upright, at the scale chosen for the bound
    QSize fullSize;       // the picture's full size, upright
    int orientation = 1;  // the Exif orientation applied, 1 to 8
    bool damaged = false; // libjpeg warned (truncated, corrupt data): parts may be grey or wrong
};

// Decodes the picture file upright (a JPEG's Exif orientation applied). With a
// bound, a JPEG is decoded at the smallest libjpeg scale (1/8, 1/4, 1/2, 1/1)
// whose result still covers the bound; other formats go through QImageReader.
// Throws Error naming the file and the reason when it cannot be decoded.
QImage decodePicture(const QString& fileName, const QSize& bound = {});

// Opens a picture file for reading: only a regular file is opened, and never
// in a way that could block (a fifo at a record's path would hang the window).
// Throws the load error naming the file and the reason.
void openPictureFile(const QString& fileName, QFile& file);

// The same from an open, seekable device, read from offset 0; fileName only
// names the picture in errors. A bound component of 0 asks for nothing in that
// direction; an invalid bound (the default) asks for the full size. A JPEG
// being decoded when cancelled is set ends at once, with Error.
DecodedPicture readPicture(QIODevice& device, const QString& fileName, const QSize& bound = {},
                           const std::atomic<bool>* cancelled = nullptr);

// The scale denominator (8, 4, 2 or 1) for a picture of this full upright size
// that covers the bound: the largest whose exact scaled size is at least the
// bound in both directions.
int jpegScaleDenominator(const QSize& fullSize, const QSize& bound);

} // namespace fotarium
