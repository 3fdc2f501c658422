// The TIFF structure inside an Exif APP1 payload: its byte order, its first
// IFD and the entries of any IFD. Every read is checked against the payload,
// whichever byte order it declares, so hostile offsets only give "not found".
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace fotarium {

class ExifTiff {
public:
    // A payload that does not begin "Exif\0\0" and a valid TIFF header is not valid().
    explicit ExifTiff(QByteArrayView app1Payload);

    bool valid() const { return valid_; }
    quint32 firstIfd() const { return firstIfd_; }

    struct Entry {
        quint32 type = 0;
        quint32 count = 0;
        qint64 valueField = 0; // where its 4-byte value (or the offset of a longer one) lies
    };
    // The entry of tag in the IFD at offset ifd; nothing when the IFD holds
    // no such tag or an entry before it cannot be read.
    std::optional<Entry> find(quint32 ifd, quint32 tag) const;

    bool u16(qint64 offset, quint32& value) const { return read(offset, 2, value); }
    bool u32(qint64 offset, quint32& value) const { return read(offset, 4, value); }
    // The text of an ASCII entry up to its first NUL; empty when the entry is
    // no ASCII one or its text lies outside the payload.
    QByteArray ascii(const Entry& entry) const;

private:
    bool read(qint64 offset, int bytes, quint32& value) const;

    QByteArrayView tiff_;
    bool bigEndian_ = false;
    bool valid_ = false;
    quint32 firstIfd_ = 0;
};

} // namespace fotarium
