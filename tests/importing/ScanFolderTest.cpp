/*
 * Checks the wildcard match on file names and the folder search that uses it. FileMask is tried
 * alone, through both of its overloads; ScanFolder is run on real folder trees with hidden
 * entries, links, missing folders and paths too long to open. The search returns full paths in a
 * fixed order, which the tests shorten with relative() and compare as lists.
 */
#include "core/Error.h"
#include "importing/FileMask.h"
#include "importing/ScanFolder.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {
namespace {

using test::TempDir;

// Paths found, relative to the searched folder, for short expectations.
QStringList relative(const QStringList& found, const QString& folder)
{
    QStringList names;
    for (const QString& path : found)
        names << (path.startsWith(folder) ? path.mid(folder.size()) : QStringLiteral("outside: ") + path);
    return names;
}

TEST(FileMask, MatchesWildcardsWithoutRegardToCase)
{
    struct Case { const char* mask; const char* name; bool matches; };
    // A "*" may stand for nothing, as in ".jpg", and must be able to take more after a first fit:
    // in "x.jpg.jpg" the earlier ".jpg" is not the end of the name. The mask has to cover the
    // whole name, so "x.jpg.bak" fails.
    const Case cases[] = {
        {"*.JPG", "a.jpg", true},
        {"*.JPG", "B.JPG", true},
        {"*.JPG", "c.png", false},
        {"*.JPG", "d.jpeg", false},
        {"*.JPG", ".jpg", true},
        {"*.JPG", "x.jpg.bak", false},
        {"*.jpg", "x.jpg.jpg", true},
        {"?.jpg", "a.jpg", true},
        {"?.jpg", "ab.jpg", false},
        {"IMG_????.*", "img_0001.jpg", true},
        {"*a*b*", "xxAyyBzz", true},
        {"*a*b*", "xxbyya", false},
        {"*", "anything", true},
        {"[a].jpg", "[A].JPG", true},   // brackets are plain characters
        {"[a].jpg", "a.jpg", false},
        {"été*.jpg", "ÉTÉ 2019.JPG", true},
        {"?t?.jpg", "été.jpg", true},   // "?" is one letter, not one byte
        {"k*.jpg", "\u212Aelvin.jpg", true}, // the Kelvin sign folds to k
    };
    for (const Case& c : cases) {
        const FileMask mask(QString::fromUtf8(c.mask));
        const QByteArray name(c.name);
        // This overload gets UTF-8 bytes with their length and must agree with the QString one
        // below. "é" takes two bytes and the Kelvin sign three, so comparing byte by byte would
        // fail the last rows.
        EXPECT_EQ(mask.matches(name.constData(), size_t(name.size())), c.matches) << c.mask << " / " << c.name;
        EXPECT_EQ(mask.matches(QString::fromUtf8(c.name)), c.matches) << c.mask << " / " << c.name;
    }
}

TEST(ScanFolder, ListsMatchingFilesFirstThenSubFoldersDepthFirst)
{
    TempDir dir;
    const QString pics = dir.path() + QStringLiteral("Pics");
    for (const char* file : {"a.jpg", "B.JPG", "c.png", "2019/d.jpg", "2019/May/e.Jpg", "2020/f.jpg",
                             ".hidden.jpg", ".hiddenFolder/g.jpg", "Folder.jpg/h.jpg"})
        dir.write(QStringLiteral("Pics/") + QString::fromUtf8(file));

    struct Case { const char* mask; bool subFolders; QStringList expected; };
    // Names sort without regard to case, so B.JPG follows a.jpg and Folder.jpg comes after 2020.
    // Hidden files are listed but hidden folders are not entered. Folder.jpg fits the mask, yet as
    // a folder it is only searched, not listed.
    const Case cases[] = {
        {"*.JPG", true, {".hidden.jpg", "a.jpg", "B.JPG", "2019/d.jpg", "2019/May/e.Jpg", "2020/f.jpg",
                         "Folder.jpg/h.jpg"}},
        {"*.JPG", false, {".hidden.jpg", "a.jpg", "B.JPG"}},
        {"*.png", true, {"c.png"}},
        {"*.BMP", true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(relative(ScanFolder(pics, QString::fromUtf8(c.mask), c.subFolders), pics + QLatin1Char('/')),
                  c.expected) << c.mask << (c.subFolders ? " with sub-folders" : "");
    }
    // Paths begin with the folder and exactly one "/".
    EXPECT_EQ(ScanFolder(pics + QStringLiteral("//"), QStringLiteral("a.jpg"), false), QStringList{pics + QStringLiteral("/a.jpg")});
}

TEST(ScanFolder, NeverFollowsLinkedFoldersButListsLinkedFiles)
{
    TempDir dir;
    const QString pics = dir.path() + QStringLiteral("Pics/");
    const QString elsewhere = dir.write(QStringLiteral("elsewhere/x.jpg"));
    dir.write(QStringLiteral("Pics/sub/a.jpg"));
    // ".." is resolved from sub, so the link leads back to Pics; following it would find sub/a.jpg
    // again at each deeper level.
    ASSERT_EQ(::symlink("..", QFile::encodeName(pics + QStringLiteral("sub/loop")).constData()), 0);
    // This name fits the mask but leads to a folder, so it must be neither listed nor entered.
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path() + QStringLiteral("elsewhere")).constData(),
                        QFile::encodeName(pics + QStringLiteral("linked.jpg")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                        QFile::encodeName(pics + QStringLiteral("file-link.jpg")).constData()), 0);
    // A link whose target does not exist is left out, although its name fits.
    ASSERT_EQ(::symlink("nowhere.jpg", QFile::encodeName(pics + QStringLiteral("dangling.jpg")).constData()), 0);

    EXPECT_EQ(relative(ScanFolder(pics, QStringLiteral("*.jpg"), true), pics),
              (QStringList{"file-link.jpg", "sub/a.jpg"}));
    // The searched folder itself may be reached through a link.
    EXPECT_EQ(relative(ScanFolder(pics + QStringLiteral("linked.jpg"), QStringLiteral("*"), true),
                       pics + QStringLiteral("linked.jpg/")),
              QStringList{"x.jpg"});
}

TEST(ScanFolder, CreatesAMissingFolderAndFindsNothingWhereThereIsNoFolder)
{
    TempDir dir;
    const QString missing = dir.path() + QStringLiteral("new/deeper");
    // Searching a missing folder creates it with its parents: both "new" and "deeper" come into
    // being here.
    EXPECT_TRUE(ScanFolder(missing, QStringLiteral("*.jpg"), true).isEmpty());
    EXPECT_TRUE(QFileInfo(missing).isDir());

    const QString file = dir.write(QStringLiteral("picture.jpg"));
    // A file given as the folder yields nothing, not even itself. A path below a file cannot be
    // created, and that too gives an empty list; only the empty path throws.
    EXPECT_TRUE(ScanFolder(file, QStringLiteral("*"), true).isEmpty());
    EXPECT_TRUE(ScanFolder(file + QStringLiteral("/below"), QStringLiteral("*"), true).isEmpty());

    EXPECT_THROW(ScanFolder(QString(), QStringLiteral("*.jpg"), true), Error);
}

// Root reads every folder whatever its mode, so the unreadable folder is one
// whose path is longer than the system accepts.
TEST(ScanFolder, PassesOverAnUnreadableFolderAndSearchesTheRest)
{
    TempDir dir;
    const QString pics = dir.path() + QStringLiteral("Pics/");
    dir.write(QStringLiteral("Pics/a/first.jpg"));
    dir.write(QStringLiteral("Pics/z/last.jpg"));
    // 25 levels of 200 letters and a "/" make 5025 bytes, more than the 4096 Linux accepts in one
    // path, while each single name stays under the limit of 255.
    const QByteArray level(200, 'd');
    int fd = ::open(QFile::encodeName(pics + QStringLiteral("a")).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int depth = 0; depth < 25; ++depth) {
        // The folders are made relative to an open descriptor, because the full path soon becomes
        // too long for mkdir or open. The parent is closed once its child is open, so only one
        // descriptor is carried along.
        ASSERT_EQ(::mkdirat(fd, level.constData(), 0755), 0);
        const int next = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = ::openat(fd, "deep.jpg", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(fd);

    const QStringList found = relative(ScanFolder(pics, QStringLiteral("*.jpg"), true), pics);
    EXPECT_EQ(found.first(), QStringLiteral("a/first.jpg"));
    // Folder a is searched before z, so finding z/last.jpg shows that the failure deep inside a
    // did not end the search.
    EXPECT_EQ(found.last(), QStringLiteral("z/last.jpg"));
    EXPECT_FALSE(found.join(QLatin1Char(',')).contains(QStringLiteral("deep.jpg")));
    // Too deep for the temporary folder's own clean-up.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), pics + QStringLiteral("a")});
}

} // namespace
} // namespace fotarium
