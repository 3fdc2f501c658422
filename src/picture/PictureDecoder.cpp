#include "picture/PictureDecoder.h"

#include "core/Error.h"
#include "core/RegularFile.h"
#include "picture/JpegDecoder.h"
#include "picture/LoadError.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace fotarium {

namespace {

// BMP, PNG and the other formats Qt reads; the format is told by the content.
DecodedPicture decodeWithQt(QIODevice& device, const QString& fileName)
{
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // Qt's reader refuses, with a vague message, to allocate more than its
    // allocation limit (128 MB by default); the clear message comes from here.
    qint64 budget = PixelBudget;
    if (QImageReader::allocationLimit() > 0)
        budget = std::min(budget, (qint64(QImageReader::allocationLimit()) << 20) / 4);
    if (const QSize declared = reader.size(); declared.isValid())
        checkPixelBudget(fileName, declared, budget);
    DecodedPicture result;
    result.image = reader.read();
    if (result.image.isNull())
        throwLoadError(fileName, reader.errorString());
    result.fullSize = result.image.size();
    return result;
}

} // namespace

DecodedPicture readPicture(QIODevice& device, const QString& fileName, const QSize& bound,
                           const std::atomic<bool>* cancelled)
{
    if (!device.seek(0))
        throwLoadError(fileName, device.errorString());
    if (device.size() == 0)
        throwLoadError(fileName, QStringLiteral("the file is empty"));
    // Told by the content rather than the name: a JPEG starts with its SOI marker.
    if (device.peek(2) == QByteArrayView("\xFF\xD8"))
        return decodeJpeg(device, fileName, bound, cancelled);
    return decodeWithQt(device, fileName);
}

void openPictureFile(const QString& fileName, QFile& file)
{
    QString reason;
    if (!openRegularFile(fileName, file, reason))
        throwLoadError(fileName, reason);
}

QImage decodePicture(const QString& fileName, const QSize& bound)
{
    QFile file;
    openPictureFile(fileName, file);
    return readPicture(file, fileName, bound).image;
}

int jpegScaleDenominator(const QSize& fullSize, const QSize& bound)
{
    if (!bound.isValid())
        return 1;
    for (int denominator : {8, 4, 2}) {
        if (qint64(fullSize.width()) >= qint64(bound.width()) * denominator
            && qint64(fullSize.height()) >= qint64(bound.height()) * denominator)
            return denominator;
    }
    return 1;
}

} // namespace fotarium
