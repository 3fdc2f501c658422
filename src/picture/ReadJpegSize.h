// The JPEG header reader that fitting relies on: it walks the markers up to the
// first frame header and reads the picture's width and height from it.
#pragma once

#include <QString>
#include <QtGlobal>

class QIODevice;

namespace fotarium {

// Reads the size from the first baseline, extended, progressive or lossless
// frame header (SOF0 to SOF3) of the JPEG data in a seekable, open stream,
// walking from offset 0 and skipping segment bodies by seeking. True when such
// a frame header was found; width and height are written only then. Reads
// nothing beyond the data, and looks at marker codes only below size - 8.
bool ReadJpegSize(QIODevice& stream, qint32& width, qint32& height);

// The same over a file; false when the file cannot be opened or is no
// regular file (a fifo is never opened in a way that could block).
bool ReadJpegSize(const QString& fileName, qint32& width, qint32& height);

} // namespace fotarium
