/*
 * Checks the Exif and TIFF headers once, in the constructor, then looks up IFD entries and their
 * text in a view of the payload. Offsets count from the TIFF header, not from the start of the
 * payload, and numbers go through read(), which checks the range and applies the byte order. The
 * bytes are not copied, so the payload must outlive the object.
 */
#include "picture/ExifTiff.h"

#include <cstring>

namespace fotarium {

namespace {
constexpr char ExifHeader[] = {'E', 'x', 'i', 'f', '\0', '\0'};
constexpr quint32 AsciiType = 2;
} // namespace

ExifTiff::ExifTiff(QByteArrayView app1Payload)
{
    if (app1Payload.size() < qsizetype(sizeof ExifHeader)
        || std::memcmp(app1Payload.data(), ExifHeader, sizeof ExifHeader) != 0)
        return;
    tiff_ = app1Payload.sliced(sizeof ExifHeader);
    if (tiff_.size() < 8)
        return;
    if (tiff_.startsWith("MM"))
        bigEndian_ = true;
    else if (!tiff_.startsWith("II"))
        return;
    quint32 magic;
    // Needs bigEndian_ set already, since u16 and u32 read by it.
    valid_ = u16(2, magic) && magic == 42 && u32(4, firstIfd_);
}

std::optional<ExifTiff::Entry> ExifTiff::find(quint32 ifd, quint32 tag) const
{
    quint32 count;
    if (!valid_ || !u16(ifd, count))
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        // Entries of 12 bytes follow a 2-byte count: with ifd 8, entry 1 starts at 8 + 2 + 12 =
        // 22. In 64 bits a huge ifd cannot wrap round.
        const qint64 at = qint64(ifd) + 2 + qint64(i) * 12;
        quint32 entryTag, value;
        Entry entry;
        if (!u16(at, entryTag) || !u16(at + 2, entry.type) || !u32(at + 4, entry.count) || !u16(at + 8, value))
            return std::nullopt;
        if (entryTag == tag) {
            entry.valueField = at + 8;
            return entry;
        }
    }
    return std::nullopt;
}

QByteArray ExifTiff::ascii(const Entry& entry) const
{
    if (entry.type != AsciiType || entry.count == 0)
        return {};
    qint64 offset = entry.valueField;
    // Up to 4 bytes of text lie in the value field itself; longer text lies at the offset stored
    // there.
    if (entry.count > 4) {
        quint32 pointer;
        if (!u32(entry.valueField, pointer))
            return {};
        offset = pointer;
    }
    // A count larger than the data makes the right side negative, which refuses every offset.
    if (offset < 0 || offset > tiff_.size() - qint64(entry.count))
        return {};
    QByteArrayView text = tiff_.sliced(offset, entry.count);
    if (const qsizetype end = text.indexOf('\0'); end >= 0)
        text = text.first(end);
    return text.toByteArray();
}

bool ExifTiff::read(qint64 offset, int bytes, quint32& value) const
{
    if (offset < 0 || offset > tiff_.size() - bytes)
        return false;
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        // Takes the most significant byte first: little-endian 12 01 is read from index 1 down to
        // 0 and gives 0x0112.
        const quint32 byte = static_cast<quint8>(tiff_[offset + (bigEndian_ ? i : bytes - 1 - i)]);
        value = value << 8 | byte;
    }
    return true;
}

} // namespace fotarium
