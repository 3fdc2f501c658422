/*
 * Gathers a file's length, time, header pixel size and Exif facts without decoding pixels; if
 * opening fails, only the problem text is filled in and the other fields keep their defaults.
 */
#include "picture/PictureFacts.h"

#include "core/RegularFile.h"
#include "picture/ExifOrientation.h"
#include "picture/ReadJpegSize.h"

#include <QFile>
#include <QImageReader>

namespace fotarium {

PictureFacts readPictureFacts(const QString& fileName)
{
    PictureFacts facts;
    QFile file;
    if (!openRegularFile(fileName, file, facts.problem))
        return facts;
    facts.size = file.size();
    facts.modified = file.fileTime(QFileDevice::FileModificationTime);
    qint32 width = 0, height = 0;
    if (ReadJpegSize(file, width, height)) {
        facts.exif = readExifFacts(file);
        if (width > 0 && height > 0)
            facts.pixels = uprightSize(QSize(width, height), facts.exif.orientation);
    } else if (file.seek(0)) {
        // The JPEG probe may have moved the read position, hence the rewind; Exif keeps its
        // defaults here.
        QImageReader reader(&file);
        facts.pixels = reader.size();
    }
    return facts;
}

} // namespace fotarium
