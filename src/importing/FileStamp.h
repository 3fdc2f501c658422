// What the catalogue records of a picture file besides its name: the
// modification time at the two-second resolution of the old file times, and
// the length in kilobytes of 1000.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace fotarium {

struct FileStamp {
    QDateTime modified;  // local time, whole even seconds
    double kilobytes = 0;
};

// Reads the file's modification time and length without opening the file, so
// a read-only picture is catalogued like any other. Throws Error naming the
// file when it cannot be read, is no regular file, or has a time outside the
// years 1980 to 2107.
FileStamp readFileStamp(const QString& file);

// Seconds since the epoch as the catalogue keeps them: local time, fractions
// already dropped, an odd second lowered by one; nothing outside 1980 to 2107.
std::optional<QDateTime> catalogueTime(qint64 secondsSinceEpoch);

// Bytes in kilobytes of 1000, halves rounded up; from 100000 kilobytes on,
// rounded to five significant digits (123456789 bytes give 123460).
double roundedKilobytes(qint64 bytes);

} // namespace fotarium
