#include "picture/ExifOrientation.h"

#include <QTransform>

#include <cstring>

namespace fotarium {

namespace {

// Reads numbers from the TIFF structure inside the Exif payload; every read is
// checked against its end, so hostile offsets only give "not found".
class TiffReader {
public:
    TiffReader(QByteArrayView tiff, bool bigEndian) : tiff_(tiff), bigEndian_(bigEndian) {}

    bool u16(qint64 offset, quint32& value) const { return read(offset, 2, value); }
    bool u32(qint64 offset, quint32& value) const { return read(offset, 4, value); }

private:
    bool read(qint64 offset, int bytes, quint32& value) const
    {
        if (offset < 0 || offset > tiff_.size() - bytes)
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i) {
            const quint32 byte = static_cast<quint8>(tiff_[offset + (bigEndian_ ? i : bytes - 1 - i)]);
            value = value << 8 | byte;
        }
        return true;
    }

    QByteArrayView tiff_;
    bool bigEndian_;
};

constexpr char ExifHeader[] = {'E', 'x', 'i', 'f', '\0', '\0'};
constexpr quint32 OrientationTag = 0x0112;
constexpr quint32 ShortType = 3;

} // namespace

int exifOrientation(QByteArrayView app1Payload)
{
    if (app1Payload.size() < qsizetype(sizeof ExifHeader)
        || std::memcmp(app1Payload.data(), ExifHeader, sizeof ExifHeader) != 0)
        return 1;
    const QByteArrayView tiff = app1Payload.sliced(sizeof ExifHeader);
    if (tiff.size() < 8)
        return 1;
    bool bigEndian;
    if (tiff.startsWith("MM"))
        bigEndian = true;
    else if (tiff.startsWith("II"))
        bigEndian = false;
    else
        return 1;
    const TiffReader reader(tiff, bigEndian);
    quint32 magic, ifd, count;
    if (!reader.u16(2, magic) || magic != 42 || !reader.u32(4, ifd) || !reader.u16(ifd, count))
        return 1;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 entry = qint64(ifd) + 2 + qint64(i) * 12;
        quint32 tag, type, components, value;
        if (!reader.u16(entry, tag) || !reader.u16(entry + 2, type) || !reader.u32(entry + 4, components)
            || !reader.u16(entry + 8, value))
            return 1;
        if (tag == OrientationTag)
            return type == ShortType && components == 1 && value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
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
