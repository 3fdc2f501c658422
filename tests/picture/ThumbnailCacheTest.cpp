// The desktop's shared thumbnail cache: the names other programs look for,
// their thumbnails used and never spoilt, failures remembered.
#include "picture/Thumbnail.h"
#include "picture/ThumbnailCache.h"

#include "support/JpegFixtures.h"
#include "support/TempDir.h"

#include <QDir>
#include <QtEndian>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fotarium;
using namespace fotarium::test;

namespace {

// Both sides are raw bytes, since a Linux file name need not be valid UTF-8; the last row is one
// that is not.
struct UriCase {
    const char* path;
    const char* uri;
};

// As GLib's g_filename_to_uri and `gio info` give them.
const UriCase uriCases[] = {
    {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
    {"/p/a b.jpg", "file:///p/a%20b.jpg"},
    {"/p/a#b.jpg", "file:///p/a%23b.jpg"},
    {"/p/a%b.jpg", "file:///p/a%25b.jpg"},
    {"/p/a;b.jpg", "file:///p/a%3Bb.jpg"},
    {"/p/a[b].jpg", "file:///p/a%5Bb%5D.jpg"},
    {"/p/a&b.jpg", "file:///p/a&b.jpg"},
    {"/p/q'!$()*+,-.=@_~:x.jpg", "file:///p/q'!$()*+,-.=@_~:x.jpg"},
    {"/p/a?b<>\"{}|^`\\.jpg", "file:///p/a%3Fb%3C%3E%22%7B%7D%7C%5E%60%5C.jpg"},
    {"/p/\xC3\xA9.jpg", "file:///p/%C3%A9.jpg"},
    {"/p/a\xFF\xFE.jpg", "file:///p/a%FF%FE.jpg"},
};

// The thumbnail's file name is a hash of the URI, so a single character escaped differently, even
// %3b for %3B, would give another name and other programs would not find the thumbnail.
TEST(ThumbnailNames, AreTheUrisGLibGivesAndTheirMd5)
{
    for (const UriCase& item : uriCases)
        EXPECT_EQ(fileUri(QByteArray(item.path)), QByteArray(item.uri)) << item.path;
    // The standard's own example.
    EXPECT_EQ(thumbnailFileName("file:///home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697.png");
}

// The names of the tEXt chunks before the picture data: all that GLib and the
// file managers read of a thumbnail's keys.
QStringList plainKeysBeforeData(const QByteArray& png)
{
    QStringList keys;
    // Starts after the 8-byte PNG signature. The condition makes sure that the next chunk's length
    // and type, four bytes each, can be read.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IDAT")
            break;
        // A tEXt chunk holds the key, a zero byte and then the value, so the part before the first
        // zero is the key.
        if (type == "tEXt")
            keys.append(QString::fromLatin1(png.mid(at + 8, length).split('\0').first()));
        // The length covers the data alone; length field, type and checksum add 12. A 13-byte IHDR
        // at 8 thus leads to 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return keys;
}

// Each test gets a new fixture and so a folder of its own, which holds the pictures under pics and
// the cache under cache/thumbnails. The helpers work out the expected path and keys of a thumbnail
// from the picture file, for comparison with what fetchThumbnail leaves on disk.
class ThumbnailCacheTest : public ::testing::Test {
protected:
    QString photo(const QString& name, QColor colour = Qt::darkCyan, QSize size = {600, 400})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return dir.write("pics/" + name, encodeJpeg(image));
    }
    // Reads the keys afresh from the file at each call, so after setMTime it gives the new time.
    // The time is in whole seconds; the fraction is dropped.
    ThumbnailKeys keysOf(const QString& file) const
    {
        struct stat info {};
        ::stat(QFile::encodeName(file).constData(), &info);
        return {fileUri(QFile::encodeName(file)), qint64(info.st_mtim.tv_sec), qint64(info.st_size)};
    }
    // Gives the path where the thumbnail belongs, whether or not it exists yet; tests also use it
    // to plant entries there.
    QString cached(const QString& file, ThumbnailSize size = ThumbnailSize::Normal) const
    {
        return thumbnailRoot() + sizeFolderName(size) + "/" + thumbnailFileName(fileUri(QFile::encodeName(file)));
    }
    static void setMTime(const QString& file, qint64 seconds)
    {
        // The first entry is the access time, the second the modification time.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        // ASSERT_EQ needs a function returning void, and on failure it leaves only this helper,
        // not the calling test.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    }
    static QByteArray bytesOf(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    TempDir dir;
};

TEST_F(ThumbnailCacheTest, ANewThumbnailIsWrittenWithItsKeysForTheUserAlone)
{
    EXPECT_EQ(thumbnailRoot(), dir.path() + "cache/thumbnails/");
    // The space, brackets, semicolon and hash are all escaped in the URI, so the file name and the
    // Thumb::URI key are tested with escapes.
    const QString file = photo("a [1];#.jpg");
    for (ThumbnailSize size : {ThumbnailSize::Normal, ThumbnailSize::Large}) {
        const ThumbnailResult result = fetchThumbnail(file, size, true);
        ASSERT_FALSE(result.image.isNull()) << result.error.toStdString();
        // The picture is 600 x 400, so the longer side fills the box and the height is two thirds
        // of it.
        EXPECT_EQ(result.image.size(), QSize(sideOf(size), sideOf(size) * 2 / 3));
        EXPECT_TRUE(result.cacheProblem.isEmpty());
        const QString path = cached(file, size);
        QImageReader reader(path);
        const QImage written = reader.read();
        ASSERT_FALSE(written.isNull()) << path.toStdString();
        const ThumbnailKeys keys = keysOf(file);
        EXPECT_EQ(written.text("Thumb::URI"), QString::fromLatin1(keys.uri));
        EXPECT_EQ(written.text("Thumb::MTime"), QString::number(keys.mtime));
        EXPECT_EQ(written.text("Thumb::Size"), QString::number(keys.fileSize));
        EXPECT_EQ(written.text("Thumb::Image::Width"), "600");
        EXPECT_EQ(written.text("Thumb::Image::Height"), "400");
        EXPECT_TRUE(written.text("Software").startsWith("Fotarium "));
        // The reader above would also accept keys in other text chunks or after the picture data.
        // This compares the exact list and order of the plain ones in front, so a missing or an
        // extra key fails too.
        EXPECT_EQ(plainKeysBeforeData(bytesOf(path)), QStringList({"Thumb::URI", "Thumb::MTime", "Thumb::Size",
                                                                   "Thumb::Image::Width", "Thumb::Image::Height",
                                                                   "Software"}));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // st_mode also holds the file type; the mask leaves the permission bits.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // Only the thumbnail is left in its folder.
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST_F(ThumbnailCacheTest, AnotherProgramsThumbnailIsUsedAndAStaleOneRemade)
{
    const QString file = photo("b.jpg", Qt::darkCyan);
    QImage theirs(100, 60, QImage::Format_RGB32);
    theirs.fill(Qt::magenta);
    // The planted thumbnail carries the picture's current keys, so it is valid. It is magenta
    // while the picture is dark cyan, so one pixel tells which of the two fetchThumbnail gave
    // back.
    writeThumbnail(cached(file), theirs, keysOf(file));
    const QByteArray before = bytesOf(cached(file));

    ThumbnailResult result = fetchThumbnail(file, ThumbnailSize::Normal, true);
    EXPECT_EQ(result.image.pixelColor(50, 30), QColor(Qt::magenta));
    // Equal bytes show that a valid thumbnail is served as it stands and not written again.
    EXPECT_EQ(bytesOf(cached(file)), before);

    // The picture changed since: the thumbnail is remade with the new time.
    setMTime(file, keysOf(file).mtime + 60);
    result = fetchThumbnail(file, ThumbnailSize::Normal, true);
    EXPECT_NE(result.image.pixelColor(64, 40), QColor(Qt::magenta));
    EXPECT_EQ(QImage(cached(file)).text("Thumb::MTime"), QString::number(keysOf(file).mtime));
}

// Plants something unsuitable where the thumbnail belongs. The fetch must still give a thumbnail
// made from the picture, and the entry must stay as it was.
TEST_F(ThumbnailCacheTest, WhatIsNoRegularSmallPngIsNeitherUsedNorChanged)
{
    struct BadEntry {
        const char* what;
        std::function<void(const QString& path)> make;
    };
    // Makes a magenta PNG in memory; that colour in a result means the planted entry was used.
    const auto pngOf = [](QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "png");
        return bytes;
    };
    // dir.write takes a path relative to the test's folder, hence relativeFilePath. The link
    // points to a good PNG elsewhere, so only its being a link speaks against it.
    const BadEntry entries[] = {
        {"a link", [&](const QString& path) { QFile::link(dir.write("elsewhere.png", pngOf({10, 10})), path); }},
        {"a fifo", [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); }},
        {"a folder", [](const QString& path) { QDir().mkpath(path + "/inside"); }},
        {"too many pixels", [&](const QString& path) { dir.write(QDir(dir.path()).relativeFilePath(path), pngOf({200, 100})); }},
        {"over a MiB", [&](const QString& path) {
             // The PNG itself is small and readable; the bytes after it push the file over
             // MaxThumbnailBytes, so it is the file's size that rules it out.
             dir.write(QDir(dir.path()).relativeFilePath(path), pngOf({10, 10}) + QByteArray(MaxThumbnailBytes, 'x'));
         }},
        {"no PNG", [&](const QString& path) { dir.write(QDir(dir.path()).relativeFilePath(path), "GIF89a not really"); }},
    };
    int n = 0;
    for (const BadEntry& entry : entries) {
        // A new picture for each entry gives a new cache path, so no entry meets what an earlier
        // one left.
        const QString file = photo(QStringLiteral("bad%1.jpg").arg(++n));
        const QString path = cached(file);
        // Nothing has been fetched for the first picture yet, so the cache folder has to be made
        // before something can be planted in it.
        QDir().mkpath(QFileInfo(path).path());
        entry.make(path);
        struct stat before {};
        // lstat looks at the link itself; stat would follow it and miss that it had been replaced.
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0) << entry.what;
        // Only regular files are read: opening a fifo for reading would wait for a writer and hang
        // the test.
        const QByteArray bytes = S_ISREG(before.st_mode) ? bytesOf(path) : QByteArray();

        const ThumbnailResult result = fetchThumbnail(file, ThumbnailSize::Normal, true);
        EXPECT_NE(result.image.pixelColor(64, 40), QColor(Qt::magenta)) << entry.what;
        EXPECT_FALSE(result.image.isNull()) << entry.what;
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0) << entry.what;
        // A file renamed over the entry would have another inode, even with the same type and
        // content.
        EXPECT_EQ(after.st_ino, before.st_ino) << entry.what;
        EXPECT_EQ(after.st_mode, before.st_mode) << entry.what;
        if (S_ISREG(before.st_mode)) {
            EXPECT_EQ(bytesOf(path), bytes) << entry.what;
        }
    }
}

TEST_F(ThumbnailCacheTest, AFailureStopsRetriesUntilThePictureChanges)
{
    // The explicit length is the four leading bytes and 26 characters of text, without the closing
    // zero.
    const QString file = dir.write("pics/broken.jpg", QByteArray("\xFF\xD8\xFF\xE0 this is no picture at all", 30));
    ThumbnailResult result = fetchThumbnail(file, ThumbnailSize::Normal, true);
    EXPECT_TRUE(result.image.isNull());
    EXPECT_TRUE(result.error.contains("broken.jpg"));
    EXPECT_TRUE(QFileInfo::exists(failFolder() + thumbnailFileName(fileUri(QFile::encodeName(file)))));
    EXPECT_TRUE(failFolder().endsWith("/thumbnails/fail/fotarium-3.4.1/"));

    // A good picture now, with the same time: not looked at again.
    const qint64 mtime = keysOf(file).mtime;
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    dir.write("pics/broken.jpg", encodeJpeg(image));
    // Only the time is put back. The file's size and content differ from the failed one, so the
    // remembered failure holds by the time alone.
    setMTime(file, mtime);
    EXPECT_TRUE(fetchThumbnail(file, ThumbnailSize::Normal, true).image.isNull());

    // One second more makes the remembered failure out of date, and the picture is tried again.
    setMTime(file, mtime + 1);
    result = fetchThumbnail(file, ThumbnailSize::Normal, true);
    // The picture is smaller than the thumbnail box and keeps its size; it is not scaled up.
    EXPECT_EQ(result.image.size(), QSize(60, 40));
}

TEST_F(ThumbnailCacheTest, AFifoOrAFolderAtAPicturesPathIsRefusedAtOnce)
{
    const QString fifo = dir.path() + "pics/fifo.jpg";
    // Also makes the pics folder, which must exist before mkfifo can put the fifo in it.
    QDir().mkpath(dir.path() + "pics/folder.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& file : {fifo, dir.path() + "pics/folder.jpg"}) {
        const ThumbnailResult result = fetchThumbnail(file, ThumbnailSize::Normal, true);
        EXPECT_TRUE(result.image.isNull());
        EXPECT_TRUE(result.error.contains(file)) << result.error.toStdString();
    }
    // Such a refusal is not remembered as a failure: not even the cache's root folder was made.
    EXPECT_FALSE(QFileInfo::exists(thumbnailRoot()));
}

TEST_F(ThumbnailCacheTest, AnUnwritableCacheStillGivesTheThumbnailAndSaysWhy)
{
    // A file where the thumbnail folders should be.
    dir.write("cache/thumbnails", "not a folder");
    const QString file = photo("c.jpg");
    const ThumbnailResult result = fetchThumbnail(file, ThumbnailSize::Normal, true);
    // A file in place of the folder stops writing for every user, while taking away permissions
    // would not stop root. The thumbnail is still given and the trouble goes to cacheProblem.
    EXPECT_FALSE(result.image.isNull());
    EXPECT_FALSE(result.cacheProblem.isEmpty());
    // With the last argument false the same blocked cache gives no complaint.
    EXPECT_TRUE(fetchThumbnail(file, ThumbnailSize::Normal, false).cacheProblem.isEmpty());
}

TEST_F(ThumbnailCacheTest, APictureInsideTheThumbnailFoldersGetsNoThumbnailOfItsOwn)
{
    const QString file = photo("d.jpg");
    ASSERT_FALSE(fetchThumbnail(file, ThumbnailSize::Normal, true).image.isNull());
    const QString thumbnail = cached(file);
    // The thumbnail just made is now itself the picture asked for. It is shown, but adds no entry,
    // or browsing the cache would keep filling it.
    const ThumbnailResult result = fetchThumbnail(thumbnail, ThumbnailSize::Normal, true);
    EXPECT_FALSE(result.image.isNull());
    EXPECT_FALSE(QFileInfo::exists(cached(thumbnail)));
    EXPECT_EQ(QDir(QFileInfo(thumbnail).path()).entryList(QDir::Files).size(), 1);
}

} // namespace
