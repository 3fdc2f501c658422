// One picture's thumbnail: from the desktop's shared cache when a fresh one is
// there, otherwise decoded (a JPEG at the smallest libjpeg scale that covers
// it, within the decoder's work budget) and written to the cache for every
// program of the desktop. Safe to call from worker threads.
#pragma once

#include "picture/PictureDecoder.h"
#include "picture/ThumbnailCache.h"

#include <QImage>
#include <QString>

namespace fotarium {

// The picture decoded and scaled to fit a square of side pixels, upright; a
// smaller picture keeps its size. Throws Error naming the file when it
// cannot be decoded.
DecodedPicture makeThumbnail(const QString& fileName, int side);

struct ThumbnailResult {
    QImage image;          // null when there is none
    QString error;         // why there is none: the picture could not be read
    QString cacheProblem;  // the cache could not be written (the thumbnail is still there)
};

// The thumbnail of fileName (an absolute path) for size. A picture that
// failed before, unchanged since, is not decoded again: its failure is noted
// under fail/fotarium-<version>/. With writeCache false nothing is written
// (the cache folder failed before). Files inside the thumbnail folders are
// shown but never get a thumbnail of their own.
ThumbnailResult fetchThumbnail(const QString& fileName, ThumbnailSize size, bool writeCache);

// Where fetchThumbnail looks for a failure of this program's version.
QString failFolder();

} // namespace fotarium
