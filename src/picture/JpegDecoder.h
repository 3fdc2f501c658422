// JPEG decoding through libjpeg, at the DCT scale that covers a bound.
#pragma once

#include "picture/PictureDecoder.h"

namespace fotarium {

// Decodes JPEG data from an open device positioned at its start. Throws Error
// with the file name and libjpeg's reason when libjpeg gives up; warnings (a
// truncated file, stray bytes) are not errors, and what could be decoded is
// returned, the rest grey.
DecodedPicture decodeJpeg(QIODevice& device, const QString& fileName, const QSize& bound);

} // namespace fotarium
