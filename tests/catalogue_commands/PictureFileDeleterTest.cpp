/*
 * Tries the deletion of a single picture on real file system objects: plain files, links, folders,
 * a fifo, an immutable file and the program's own files. remove() answers Deleted, Missing when
 * nothing is at the path, or Refused with the object left in place. The deleter is built with a
 * list of files it must not remove, and it recognises them by what a name leads to, not by its
 * spelling.
 */
#include "support/ImmutableFile.h"
#include "catalogue/PictureFileDeleter.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {
namespace {

using Outcome = PictureFileDeleter::Outcome;
using test::TempDir;

QByteArray bytes(const QString& path)
{
    return QFile::encodeName(path);
}

// lstat does not follow links, so a link counts as present even when its target is gone;
// QFileInfo::exists would report on the target.
bool present(const QString& path)
{
    struct stat info;
    return ::lstat(bytes(path).constData(), &info) == 0;
}

TEST(PictureFileDeleter, DeletesOnlyTheNamedPictureFile)
{
    TempDir dir;
    const QString pics = dir.path() + QStringLiteral("Pics/");
    dir.write(QStringLiteral("Pics/plain.jpg"));
    const QString target = dir.write(QStringLiteral("Pics/target.jpg"));
    ASSERT_EQ(::symlink(bytes(target).constData(), bytes(pics + QStringLiteral("link.jpg")).constData()), 0);
    dir.write(QStringLiteral("Pics/folder.jpg/inside.jpg"));
    ASSERT_EQ(::mkfifo(bytes(pics + QStringLiteral("fifo.jpg")).constData(), 0644), 0);

    struct Case { const char* name; Outcome outcome; const char* reason; bool stays; };
    // The order matters: the first case deletes plain.jpg, so plain.jpg/below.jpg later lies under
    // a name that no longer exists. The path folder.jpg/.. is the Pics folder itself and must be
    // refused like any folder.
    const Case cases[] = {
        {"plain.jpg", Outcome::Deleted, "", false},
        {"link.jpg", Outcome::Deleted, "", false},              // the link, not its target
        {"missing.jpg", Outcome::Missing, "", false},
        {"nowhere/missing.jpg", Outcome::Missing, "", false},
        {"plain.jpg/below.jpg", Outcome::Missing, "", false},
        {"folder.jpg", Outcome::Refused, std::strerror(EISDIR), true},
        {"folder.jpg/", Outcome::Refused, std::strerror(EISDIR), true},
        {"folder.jpg/..", Outcome::Refused, std::strerror(EISDIR), true},
        {"fifo.jpg", Outcome::Refused, "Not a regular file", true},
    };
    const PictureFileDeleter deleter({});
    for (const Case& c : cases) {
        const QString file = pics + QString::fromUtf8(c.name);
        const PictureFileDeleter::Result result = deleter.remove(file);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        // Only a refusal carries a reason. For a folder it is the system's text; a fifo could be
        // unlinked without an error, so there the words are the deleter's own.
        EXPECT_EQ(result.reason, QString::fromLocal8Bit(c.reason)) << c.name;
        EXPECT_EQ(present(file), c.stays) << c.name;
    }
    EXPECT_TRUE(present(target));
    EXPECT_TRUE(present(pics + QStringLiteral("folder.jpg/inside.jpg")));
}

TEST(PictureFileDeleter, RefusesAnImmutableFile)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("kept.jpg"));
    // Declared after dir and so destroyed before it; a file that is still immutable could not be
    // removed with its folder.
    test::ImmutableFile immutable(file);
    if (!immutable.active())
        GTEST_SKIP() << "this file system refuses the immutable flag";
    const PictureFileDeleter::Result result = PictureFileDeleter({}).remove(file);
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.reason, QString::fromLocal8Bit(std::strerror(EPERM)));
    EXPECT_TRUE(present(file));
}

TEST(PictureFileDeleter, NeverDeletesTheProgramsOwnFiles)
{
    TempDir dir;
    const QString data = dir.path() + QStringLiteral("Data/");
    const QString catalogue = dir.write(QStringLiteral("Data/Fotarium.db"));
    dir.write(QStringLiteral("Data/Fotarium.db-wal"));
    const QString settings = dir.write(QStringLiteral("Data/Fotarium.Ini"));
    const QString log = dir.write(QStringLiteral("bin/fotarium.Log"));
    // DataLink reaches the same folder by another path, and hard.jpg is a second name for the
    // catalogue's inode. Comparing paths as text would miss both.
    ASSERT_EQ(::symlink(bytes(dir.path() + QStringLiteral("Data")).constData(),
                        bytes(dir.path() + QStringLiteral("DataLink")).constData()), 0);
    ASSERT_EQ(::link(bytes(catalogue).constData(), bytes(dir.path() + QStringLiteral("hard.jpg")).constData()), 0);
    // Makes the folder sub, without which the path sub/../Fotarium.db would not resolve.
    dir.write(QStringLiteral("Data/sub/x.jpg"));

    // Only the catalogue's path goes in, yet its -wal and -shm files are refused below as well, so
    // the list has to cover the journal names, whether or not those files exist yet.
    QStringList own = PictureFileDeleter::catalogueFiles(catalogue);
    own << settings << log;
    const PictureFileDeleter deleter(own);
    const QString names[] = {
        catalogue,
        data + QStringLiteral("Fotarium.db-wal"),
        data + QStringLiteral("sub/../Fotarium.db"),
        dir.path() + QStringLiteral("DataLink/Fotarium.Ini"),
        dir.path() + QStringLiteral("hard.jpg"),
        log,
    };
    for (const QString& name : names) {
        EXPECT_EQ(deleter.remove(name).outcome, Outcome::Refused) << name.toStdString();
        EXPECT_TRUE(present(name)) << name.toStdString();
    }
    // A journal file that appears only later is protected all the same.
    dir.write(QStringLiteral("Data/Fotarium.db-shm"));
    EXPECT_EQ(deleter.remove(data + QStringLiteral("Fotarium.db-shm")).outcome, Outcome::Refused);

    // A link of the user's that leads to the catalogue is removed as a link.
    ASSERT_EQ(::symlink(bytes(catalogue).constData(), bytes(dir.path() + QStringLiteral("soft.jpg")).constData()), 0);
    // Unlike the hard link above, a symbolic link has an inode of its own, so it can go without
    // costing the catalogue a name.
    EXPECT_EQ(deleter.remove(dir.path() + QStringLiteral("soft.jpg")).outcome, Outcome::Deleted);
    EXPECT_TRUE(present(catalogue));
}

} // namespace
} // namespace fotarium
