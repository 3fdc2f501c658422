// The desktop's shared thumbnail cache (the freedesktop.org thumbnail
// standard): PNG files under $XDG_CACHE_HOME/thumbnails/ named by the MD5 of
// the picture's URI, which file managers and other viewers read and write too.
// A thumbnail is trusted only when its keys name the same file, unchanged.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace fotarium {

enum class ThumbnailSize { Normal = 128, Large = 256 };

inline int sideOf(ThumbnailSize size) { return int(size); }

// "normal" or "large": the folder for thumbnails of that size.
QString sizeFolderName(ThumbnailSize size);

// $XDG_CACHE_HOME/thumbnails/ (by default ~/.cache/thumbnails/), with a trailing "/".
QString thumbnailRoot();

// The URI of a local file as GLib's g_filename_to_uri gives it: "file://"
// followed by the path's bytes, each byte outside GLib's set for paths
// percent-escaped in upper-case hex. GLib escapes ";", "[" and "]" where
// URL encoders of other libraries do not, and every other program of the
// desktop finds its thumbnails by this exact text.
QByteArray fileUri(const QByteArray& absolutePath);

// The MD5 of the URI in lower-case hex followed by ".png".
QString thumbnailFileName(const QByteArray& uri);

// What a thumbnail is made of, besides its picture.
struct ThumbnailKeys {
    QByteArray uri;
    qint64 mtime = 0;    // the picture's modification time, whole seconds
    qint64 fileSize = 0; // the picture's length in bytes
    QSize pictureSize{};  // the picture's full size, when known
};

// The largest thumbnail file we read: no honest thumbnail of 256 pixels comes near it.
constexpr qint64 MaxThumbnailBytes = 1 << 20;

enum class CachedState {
    Fresh,    // a thumbnail for this very file as it is now
    Stale,    // a regular PNG of ours or another program's for another version of it: to be remade
    Missing,  // nothing there: to be made
    Unusable, // something else stands there (a link, a fifo, a folder, a huge or broken file): left alone
};

struct CachedThumbnail {
    CachedState state = CachedState::Missing;
    QImage image; // only when Fresh
};

// Reads the thumbnail at path for keys. A link, fifo or folder is never
// followed or opened; a file over MaxThumbnailBytes, a picture wider or taller
// than maxSide, or anything that is no PNG is Unusable.
CachedThumbnail readCachedThumbnail(const QString& path, const ThumbnailKeys& keys, int maxSide);

// Writes image with the keys as a PNG at path, through a temporary file in
// the same folder renamed into place, readable by the user alone (0600), and
// makes the folders (0700) that are missing. Throws Error with the reason
// when it cannot; what stood at path then stays as it was.
void writeThumbnail(const QString& path, const QImage& image, const ThumbnailKeys& keys);

} // namespace fotarium
