#include "picture/ReadJpegSize.h"

#include "core/RegularFile.h"
#include "picture/JpegBytes.h"

#include <QFile>

namespace fotarium {

namespace {

bool isFrameHeader(quint8 code) { return code >= 0xC0 && code <= 0xC3; }

// Temporary, restart 0 to 7, start and end of image: markers without a segment.
bool isStandalone(quint8 code) { return code == 0x01 || (code >= 0xD0 && code <= 0xD9); }

} // namespace

bool ReadJpegSize(QIODevice& stream, qint32& width, qint32& height)
{
    if (!stream.isOpen() || stream.isSequential())
        return false;
    const qint64 size = stream.size();
    // A frame header's marker code is followed by eight bytes that must lie
    // inside the data.
    const qint64 limit = size - 8;
    if (limit <= 0 || (stream.pos() != 0 && !stream.seek(0)))
        return false;

    quint8 soi0, soi1;
    if (!readByte(stream, soi0) || !readByte(stream, soi1) || soi0 != 0xFF || soi1 != 0xD8)
        return false;

    quint8 leadIn;
    if (!readByte(stream, leadIn))
        return false;
    while (stream.pos() < limit && leadIn == 0xFF) {
        quint8 code;
        if (!readByte(stream, code))
            return false;
        if (isFrameHeader(code)) {
            quint16 h, w;
            if (stream.skip(3) != 3 || !readWord(stream, h) || !readWord(stream, w))
                return false;
            width = w;
            height = h;
            return true;
        }
        if (code == 0xFF)
            continue; // a fill byte: the next byte is the marker code
        if (!isStandalone(code)) {
            quint16 length;
            if (!readWord(stream, length) || length < 2)
                return false;
            // Past the end no lead-in byte can be read. skip() seeks, and
            // within what the device has buffered it costs no system call.
            const qint64 bodyLength = length - 2;
            if (stream.pos() + bodyLength >= size || stream.skip(bodyLength) != bodyLength)
                return false;
        }
        if (!readByte(stream, leadIn))
            return false;
    }
    return false;
}

bool ReadJpegSize(const QString& fileName, qint32& width, qint32& height)
{
    QFile file;
    QString reason;
    return openRegularFile(fileName, file, reason) && ReadJpegSize(file, width, height);
}

} // namespace fotarium
