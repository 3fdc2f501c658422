// JPEG decoding through libjpeg, at the DCT scale that covers a bound.
#pragma once

#include "picture/PictureDecoder.h"

#include <atomic>

namespace fotarium {

// Decodes JPEG data from an open device positioned at its start. Throws Error
// with the file name and libjpeg's reason when libjpeg gives up; warnings (a
// truncated file, stray bytes) are not errors, and what could be decoded is
// returned, the rest grey. Once cancelled is set, it stops within a row of
// blocks and throws Error.
DecodedPicture decodeJpeg(QIODevice& device, const QString& fileName, const QSize& bound,
                          const std::atomic<bool>* cancelled = nullptr);

// The scans libjpeg has begun to decode in this process, over every picture:
// shows that a file refused before decoding cost no scan.
qint64 jpegScansBegun();

} // namespace fotarium
