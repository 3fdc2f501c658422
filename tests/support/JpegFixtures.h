// JPEG files made by the tests themselves, encoded with libjpeg, and the byte
// pieces of hand-built ones.
#pragma once

#include <QByteArray>
#include <QImage>

namespace fotarium::test {

enum class JpegColour { YCbCr, Gray, Cmyk, Ycck };

struct JpegOptions {
    int quality = 95;
    bool progressive = false;
    bool arithmetic = false;
    bool subsampled = true;  // chroma at half size both ways, as cameras do
    JpegColour colour = JpegColour::YCbCr;
    int orientation = 0;     // 0: no Exif segment
    bool bigEndianExif = false;
};

QByteArray encodeJpeg(const QImage& image, const JpegOptions& options = {});

// A grey progressive JPEG with this many scans (64 to 640): each coefficient
// in scans of its own, split further by successive approximation.
QByteArray encodeGreyProgressive(int width, int height, int scans);

// An 8 x 8 grey JPEG with more progressive scans than the decoder accepts.
QByteArray encodeWithManyScans();

// The payload of an APP1 segment: "Exif\0\0", a TIFF header and an IFD0 that
// holds an unrelated tag and then the orientation tag.
QByteArray exifPayload(int orientation, bool bigEndian);

// A picture of four coloured quadrants (red, green / blue, white), so that
// every turn and mirror of it looks different.
QImage quadrants(int width, int height);

// A photo-like picture: smooth light, some texture, and sensor noise, so that
// the entropy decoding costs what it costs on a real photo. The same for the
// same size.
QImage photoLike(int width, int height);

// The byte offset of the first marker with this code in JPEG data.
qsizetype markerOffset(const QByteArray& jpeg, quint8 code);

// A copy of the JPEG whose frame header declares another size.
QByteArray withDeclaredSize(QByteArray jpeg, int width, int height);

} // namespace fotarium::test
