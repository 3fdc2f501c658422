/*
 * Produces a thumbnail by trying the cheapest source first: a noted earlier failure, then the
 * shared cache, then a fresh decode. One set of keys, taken from the file's path and stat, decides
 * whether a note or a cached image still holds, and goes into whatever is written. Decoding
 * failures end up in the result's error, while cache write failures are reported apart and leave
 * the image usable.
 */
#include "picture/Thumbnail.h"

#include "core/Error.h"
#include "core/RegularFile.h"
#include "core/Version.h"
#include "picture/PictureDecoder.h"
#include "picture/ReadJpegSize.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

namespace fotarium {

namespace {

// The bound that makes libjpeg's scale cover a thumbnail of side pixels on
// the longer side: a square as long as the thumbnail's shorter side, which
// holds whichever way Exif turns the picture.
QSize coveringBound(QIODevice& device, int side)
{
    qint32 width = 0, height = 0;
    // Anything without a readable JPEG frame header gets the full square as its bound.
    if (!ReadJpegSize(device, width, height) || width <= 0 || height <= 0)
        return {side, side};
    const qint64 longer = std::max(width, height), shorter = std::min(width, height);
    // Rounded up so the bound never falls short: 3000 x 2000 at side 128 gives 258999 / 3000 = 86,
    // where plain division would give 85.
    const int needed = int((qint64(side) * shorter + longer - 1) / longer);
    return {std::max(needed, 1), std::max(needed, 1)};
}

bool insideThumbnailFolders(const QString& fileName)
{
    const QString root = thumbnailRoot();
    if (QDir::cleanPath(fileName).startsWith(root))
        return true;
    // The text test misses a link elsewhere that leads into the folders, so the resolved paths are
    // compared too. An empty realRoot must be ruled out, since the prefix would then be "/" and
    // match every absolute path.
    const QString real = QFileInfo(fileName).canonicalFilePath();
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    return !real.isEmpty() && !realRoot.isEmpty() && real.startsWith(realRoot + QLatin1Char('/'));
}

// A failure is noted as a tiny PNG with the keys, as other programs do.
void noteFailure(const QString& failPath, const ThumbnailKeys& keys)
{
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    writeThumbnail(failPath, mark, keys);
}

} // namespace

DecodedPicture makeThumbnail(const QString& fileName, int side)
{
    QFile file;
    openPictureFile(fileName, file);
    DecodedPicture picture = readPicture(file, fileName, coveringBound(file, side));
    // The decode may still exceed the square, as its bound follows the shorter side. Smaller
    // pictures are never enlarged.
    if (picture.image.width() > side || picture.image.height() > side)
        picture.image = picture.image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

QString failFolder()
{
    return thumbnailRoot() + QStringLiteral("fail/fotarium-") + versionText(programVersion()) + QLatin1Char('/');
}

ThumbnailResult fetchThumbnail(const QString& fileName, ThumbnailSize size, bool writeCache)
{
    ThumbnailResult result;
    const int side = sideOf(size);
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        // Missing, or no file: the picture view names the reason when asked.
        result.error = QStringLiteral("Cannot load the picture %1: it is %2")
                           .arg(fileName, describeKind(pathKind(fileName)));
        return result;
    }
    try {
        // Decided before any keys exist, so these files neither read nor write the cache.
        if (insideThumbnailFolders(fileName)) {
            result.image = makeThumbnail(fileName, side).image;
            return result;
        }
    } catch (const Error& error) {
        result.error = error.message();
        return result;
    }

    ThumbnailKeys keys;
    keys.uri = fileUri(QFile::encodeName(QDir::cleanPath(fileName)));
    // Taken before the decode: if the file changes meanwhile, the thumbnail carries the earlier
    // second and is found stale once the time differs.
    keys.mtime = qint64(info.st_mtim.tv_sec);
    keys.fileSize = qint64(info.st_size);
    const QString name = thumbnailFileName(keys.uri);
    const QString failPath = failFolder() + name;
    // A note counts as fresh when its URI and modification second match, so touching the picture
    // allows another try.
    if (readCachedThumbnail(failPath, keys, side).state == CachedState::Fresh) {
        result.error = QStringLiteral("Cannot load the picture %1: it failed before and has not changed since").arg(fileName);
        return result;
    }
    const QString path = thumbnailRoot() + sizeFolderName(size) + QLatin1Char('/') + name;
    CachedThumbnail cached = readCachedThumbnail(path, keys, side);
    if (cached.state == CachedState::Fresh) {
        result.image = std::move(cached.image);
        return result;
    }
    // What another program left that we cannot read stays as it is.
    const bool write = writeCache && cached.state != CachedState::Unusable;
    try {
        const DecodedPicture made = makeThumbnail(fileName, side);
        result.image = made.image;
        // Known only after a successful decode, so failure notes carry no picture size.
        keys.pictureSize = made.fullSize;
    } catch (const Error& error) {
        result.error = error.message();
        // A missing or stale note is replaced, but an unusable entry at that path is left alone.
        if (writeCache && readCachedThumbnail(failPath, keys, side).state != CachedState::Unusable) {
            try {
                noteFailure(failPath, keys);
            } catch (const Error& problem) {
                result.cacheProblem = problem.message();
            }
        }
        return result;
    }
    if (write) {
        try {
            writeThumbnail(path, result.image, keys);
        } catch (const Error& problem) {
            result.cacheProblem = problem.message();
        }
    }
    return result;
}

} // namespace fotarium
