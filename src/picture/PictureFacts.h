// What can be told of a picture file without decoding it: its length and
// time, its pixel size from its header, and its Exif facts.
#pragma once

#include "picture/ExifFacts.h"

#include <QDateTime>
#include <QSize>
#include <QString>

namespace fotarium {

struct PictureFacts {
    QString problem;      // why the file could not be looked at ("it is a fifo, not a file"); empty when it could
    qint64 size = -1;     // in bytes
    QDateTime modified;   // the file's modification time
    QSize pixels;         // upright by Exif; empty when the header does not say
    ExifFacts exif;
};

// Opens the file only as a regular file, never in a way that could block,
// and reads its headers: a JPEG's frame header and Exif segment, or what
// Qt's reader of another format says of its size.
PictureFacts readPictureFacts(const QString& fileName);

} // namespace fotarium
