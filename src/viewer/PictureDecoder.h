// Decoding picture files for display, copying and printing, always upright.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace fotarium {

// Decodes the picture file upright (a JPEG's Exif orientation applied). With a
// bound, a JPEG is decoded at the smallest libjpeg scale (1/8, 1/4, 1/2, 1/1)
// whose result still covers the bound; other formats go through QImageReader.
// Throws Error naming the file and the reason when it cannot be decoded.
QImage decodePicture(const QString& fileName, const QSize& bound = {});

} // namespace fotarium
