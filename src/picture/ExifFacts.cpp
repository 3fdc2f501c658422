#include "picture/ExifFacts.h"

#include "picture/ExifOrientation.h"
#include "picture/ExifTiff.h"
#include "picture/JpegBytes.h"

#include <QIODevice>

namespace fotarium {

namespace {

constexpr quint32 MakeTag = 0x010F;
constexpr quint32 ModelTag = 0x0110;
constexpr quint32 ExifIfdTag = 0x8769;
constexpr quint32 DateTimeOriginalTag = 0x9003;
constexpr quint32 LongType = 4;

// A real file has a few dozen segments before its frame header; this walk
// runs on the window's thread for every picture shown, so a file of endless
// tiny segments must not keep it.
constexpr int MaxSegments = 256;

QString asciiText(const ExifTiff& tiff, quint32 ifd, quint32 tag)
{
    const auto entry = tiff.find(ifd, tag);
    return entry ? QString::fromUtf8(tiff.ascii(*entry)).simplified() : QString();
}

QDateTime takenAt(const ExifTiff& tiff)
{
    const auto pointer = tiff.find(tiff.firstIfd(), ExifIfdTag);
    quint32 exifIfd;
    if (!pointer || pointer->type != LongType || pointer->count != 1 || !tiff.u32(pointer->valueField, exifIfd))
        return {};
    // Cameras without a clock write blanks or zeros: they give no valid time.
    return QDateTime::fromString(asciiText(tiff, exifIfd, DateTimeOriginalTag), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

QString cameraOf(const ExifTiff& tiff)
{
    const QString make = asciiText(tiff, tiff.firstIfd(), MakeTag);
    const QString model = asciiText(tiff, tiff.firstIfd(), ModelTag);
    // Many makers repeat their name in the model ("Canon" and "Canon EOS 5D").
    if (make.isEmpty() || model.startsWith(make, Qt::CaseInsensitive))
        return model;
    return model.isEmpty() ? make : make + QLatin1Char(' ') + model;
}

// Frame headers (SOF0 to SOF15 but DHT, JPG and DAC), start of scan, end of image.
bool endsHeader(quint8 code)
{
    return (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) || code == 0xDA
        || code == 0xD9;
}

} // namespace

ExifFacts exifFacts(QByteArrayView app1Payload)
{
    ExifFacts facts;
    const ExifTiff tiff(app1Payload);
    if (!tiff.valid())
        return facts;
    facts.orientation = exifOrientation(app1Payload);
    facts.taken = takenAt(tiff);
    facts.camera = cameraOf(tiff);
    return facts;
}

ExifFacts readExifFacts(QIODevice& jpeg)
{
    if (!jpeg.isOpen() || jpeg.isSequential() || !jpeg.seek(0))
        return {};
    quint8 soi0, soi1;
    if (!readByte(jpeg, soi0) || !readByte(jpeg, soi1) || soi0 != 0xFF || soi1 != 0xD8)
        return {};
    for (int segment = 0; segment < MaxSegments; ++segment) {
        quint8 leadIn, code;
        if (!readByte(jpeg, leadIn) || leadIn != 0xFF || !readByte(jpeg, code))
            return {};
        while (code == 0xFF) // fill bytes before the marker code
            if (!readByte(jpeg, code))
                return {};
        if (endsHeader(code))
            return {};
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue;
        quint16 length;
        if (!readWord(jpeg, length))
            return {};
        const qint64 bodyLength = qint64(length) - 2;
        if (bodyLength < 0)
            return {};
        if (code == 0xE1) {
            const QByteArray body = jpeg.read(bodyLength);
            if (body.size() != bodyLength)
                return {};
            if (body.startsWith(QByteArrayView("Exif\0\0", 6)))
                return exifFacts(body);
        } else if (jpeg.skip(bodyLength) != bodyLength) {
            return {};
        }
    }
    return {};
}

} // namespace fotarium
