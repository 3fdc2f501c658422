// What a photo's Exif says about it besides its orientation: when it was
// taken and with which camera, read from the file's header without decoding
// the picture.
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

class QIODevice;

namespace fotarium {

struct ExifFacts {
    int orientation = 1; // as exifOrientation gives it
    QDateTime taken;     // DateTimeOriginal, the camera's local time; invalid when absent
    QString camera;      // Make and Model ("Canon EOS 5D"); empty when neither is there
};

// The facts in the payload of an APP1 segment that begins "Exif\0\0"; none
// when the payload is not Exif or is malformed.
ExifFacts exifFacts(QByteArrayView app1Payload);

// The facts of the first Exif APP1 segment of the JPEG data in a seekable,
// open stream, walking its markers from offset 0 up to the first frame or
// scan header; none when the data is no JPEG or holds no readable Exif.
ExifFacts readExifFacts(QIODevice& jpeg);

} // namespace fotarium
