// Bytes of a JPEG header read one at a time from a device, for the walks of
// its markers that find the picture's size and its Exif facts.
#pragma once

#include <QIODevice>

namespace fotarium {

inline bool readByte(QIODevice& stream, quint8& value)
{
    char c;
    if (!stream.getChar(&c))
        return false;
    value = static_cast<quint8>(c);
    return true;
}

inline bool readWord(QIODevice& stream, quint16& value) // big-endian
{
    quint8 high, low;
    if (!readByte(stream, high) || !readByte(stream, low))
        return false;
    value = static_cast<quint16>(high << 8 | low);
    return true;
}

} // namespace fotarium
