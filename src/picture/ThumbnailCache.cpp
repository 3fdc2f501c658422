#include "picture/ThumbnailCache.h"

#include "core/Error.h"
#include "core/Version.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {

namespace {

// GLib's table of the bytes a path may hold unescaped in a URI: letters,
// digits and !$&'()*+,-./:=@_~. Everything else, and every byte from 0x80
// up (UTF-8 or not), is escaped.
bool keptInPath(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::strchr("!$&'()*+,-./:=@_~", c) != nullptr && c != 0;
}

const char* const uriKey = "Thumb::URI";
const char* const mtimeKey = "Thumb::MTime";

// A PNG chunk: length, type, data and the CRC-32 of type and data.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    static const auto table = [] {
        std::array<quint32, 256> crcs{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            crcs[n] = c;
        }
        return crcs;
    }();
    QByteArray chunk;
    const auto length = quint32(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char(length >> shift);
    chunk += type + data;
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 4; i < chunk.size(); ++i)
        crc = table[(crc ^ quint8(chunk[i])) & 0xFF] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFu;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char(crc >> shift);
    return chunk;
}

// The keys as plain tEXt chunks right after the header: GLib and the file
// managers read only those, and only before the picture data, while Qt would
// write a long value compressed.
QByteArray withKeys(const QByteArray& png, const QList<std::pair<QByteArray, QByteArray>>& keys)
{
    constexpr qsizetype headerEnd = 8 + 4 + 4 + 13 + 4; // signature, then IHDR
    QByteArray chunks;
    for (const auto& [key, value] : keys)
        chunks += pngChunk("tEXt", key + '\0' + value);
    return png.left(headerEnd) + chunks + png.mid(headerEnd);
}

QString softwareName() { return QStringLiteral("Fotarium ") + versionText(programVersion()); }

void makeFolders(const QString& folder)
{
    // Each missing folder on the way is the user's alone, as the standard asks.
    QDir dir;
    if (dir.exists(folder))
        return;
    const QString parent = QFileInfo(QDir::cleanPath(folder)).path();
    if (parent != folder && !parent.isEmpty())
        makeFolders(parent);
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        throw Error(QStringLiteral("Cannot make the folder %1: %2").arg(folder, systemReason(errno)));
}

} // namespace

QString sizeFolderName(ThumbnailSize size)
{
    return size == ThumbnailSize::Large ? QStringLiteral("large") : QStringLiteral("normal");
}

QString thumbnailRoot()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(cache) + QStringLiteral("/thumbnails/");
}

QByteArray fileUri(const QByteArray& absolutePath)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray uri("file://");
    uri.reserve(uri.size() + absolutePath.size() * 3);
    for (const char byte : absolutePath) {
        const auto c = static_cast<unsigned char>(byte);
        if (keptInPath(c)) {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    return uri;
}

QString thumbnailFileName(const QByteArray& uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
}

CachedThumbnail readCachedThumbnail(const QString& path, const ThumbnailKeys& keys, int maxSide)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return {errno == ENOENT || errno == ENOTDIR ? CachedState::Missing : CachedState::Unusable, {}};
    if (!S_ISREG(info.st_mode) || info.st_size > MaxThumbnailBytes)
        return {CachedState::Unusable, {}};
    // Never through a link swapped in since the look, never blocking.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {CachedState::Unusable, {}};
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxThumbnailBytes
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {CachedState::Unusable, {}};
    }
    QByteArray bytes = file.read(MaxThumbnailBytes + 1);
    if (bytes.size() > MaxThumbnailBytes)
        return {CachedState::Unusable, {}};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > maxSide || declared.height() > maxSide)
        return {CachedState::Unusable, {}};
    QImage image = reader.read();
    if (image.isNull())
        return {CachedState::Unusable, {}};
    const QString uri = image.text(QLatin1String(uriKey));
    const QString mtime = image.text(QLatin1String(mtimeKey));
    // The keys of a thumbnail of the same size name the file; a thumbnail of
    // another file (an MD5 collision) or of an older version of it is remade.
    if (uri.toUtf8() != keys.uri || mtime != QString::number(keys.mtime))
        return {CachedState::Stale, {}};
    return {CachedState::Fresh, std::move(image)};
}

void writeThumbnail(const QString& path, const QImage& image, const ThumbnailKeys& keys)
{
    const QString folder = QFileInfo(path).path();
    makeFolders(folder);
    QList<std::pair<QByteArray, QByteArray>> texts{
        {"Thumb::URI", keys.uri},
        {"Thumb::MTime", QByteArray::number(keys.mtime)},
        {"Thumb::Size", QByteArray::number(keys.fileSize)},
    };
    if (keys.pictureSize.isValid()) {
        texts.append({"Thumb::Image::Width", QByteArray::number(keys.pictureSize.width())});
        texts.append({"Thumb::Image::Height", QByteArray::number(keys.pictureSize.height())});
    }
    texts.append({"Software", softwareName().toLatin1()});
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Without the texts a decoded picture may carry: ours are the keys.
        const QImage pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        const QImage plain(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), pixels.format());
        if (!QImageWriter(&buffer, "png").write(plain))
            throw Error(QStringLiteral("Cannot write the thumbnail %1: the picture cannot be encoded").arg(path));
    }
    png = withKeys(png, texts);

    // Made with O_EXCL and mode 0600; a reader never sees half a thumbnail.
    QTemporaryFile temporary(folder + QStringLiteral("/.fotarium-XXXXXX.png"));
    if (!temporary.open())
        throw Error(QStringLiteral("Cannot write the thumbnail %1: %2").arg(path, temporary.errorString()));
    if (temporary.write(png) != png.size() || !temporary.flush())
        throw Error(QStringLiteral("Cannot write the thumbnail %1: %2").arg(path, temporary.errorString()));
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        throw Error(QStringLiteral("Cannot write the thumbnail %1: something other than a file stands there").arg(path));
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw Error(QStringLiteral("Cannot write the thumbnail %1: %2").arg(path, systemReason(errno)));
    temporary.setAutoRemove(false);
}

} // namespace fotarium
