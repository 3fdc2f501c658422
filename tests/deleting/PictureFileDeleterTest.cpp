/*
 * Checks which paths PictureFileDeleter::examine offers for deletion, using real files, links,
 * folders and a fifo in temporary folders. The tests look only at the target it returns and delete
 * nothing themselves. The deleter's protected places come from an empty list, from catalogueFiles
 * with two names added, or from forProgram. Where there are protected places, some of the files
 * are written only after the deleter is built, so an answer has to hold for files that did not
 * exist at construction.
 */
#include "deleting/PictureFileDeleter.h"
#include "support/ImmutableFile.h"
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

// Returns the name by value: a constData() pointer taken from it is good only until the end of the
// calling expression, which is how the system calls below use it.
QByteArray bytes(const QString& path)
{
    return QFile::encodeName(path);
}

// Uses lstat, which does not follow a link at the end of the path, so a link counts as present
// even when its target is gone. A failed lstat, whatever the cause, counts as absent.
bool present(const QString& path)
{
    struct stat info;
    return ::lstat(bytes(path).constData(), &info) == 0;
}

TEST(PictureFileDeleter, OffersOnlyTheNamedPictureFile)
{
    TempDir dir;
    const QString pics = dir.path() + QStringLiteral("Pics/");
    dir.write(QStringLiteral("Pics/plain.jpg"));
    const QString target = dir.write(QStringLiteral("Pics/target.jpg"));
    ASSERT_EQ(::symlink(bytes(target).constData(), bytes(pics + QStringLiteral("link.jpg")).constData()), 0);
    // Writing a file inside it makes folder.jpg a folder, so a picture's extension alone must not
    // get it offered.
    dir.write(QStringLiteral("Pics/folder.jpg/inside.jpg"));
    ASSERT_EQ(::mkfifo(bytes(pics + QStringLiteral("fifo.jpg")).constData(), 0644), 0);

    struct Case { const char* name; Outcome outcome; const char* reason; const char* offered; };
    // A path that runs through a plain file (plain.jpg/below.jpg) counts as missing, just like one
    // through a folder that is not there. The way round by folder.jpg/.. ends at plain.jpg, and
    // the path offered must be that short one. A folder is refused with the system's own text for
    // EISDIR, also when it is named with a trailing slash or by "..".
    const Case cases[] = {
        {"plain.jpg", Outcome::Deletable, "", "plain.jpg"},
        {"link.jpg", Outcome::Deletable, "", "link.jpg"},        // the link, not its target
        {"missing.jpg", Outcome::Missing, "", ""},
        {"nowhere/missing.jpg", Outcome::Missing, "", ""},
        {"plain.jpg/below.jpg", Outcome::Missing, "", ""},
        {"folder.jpg/../plain.jpg", Outcome::Deletable, "", "plain.jpg"},
        {"folder.jpg", Outcome::Refused, std::strerror(EISDIR), ""},
        {"folder.jpg/", Outcome::Refused, std::strerror(EISDIR), ""},
        {"folder.jpg/..", Outcome::Refused, std::strerror(EISDIR), ""},
        {"fifo.jpg", Outcome::Refused, "Not a regular file", ""},
    };
    // Nothing is protected here, so a refusal can come only from what kind of file the path names.
    const PictureFileDeleter deleter({});
    for (const Case& c : cases) {
        const QString file = pics + QString::fromUtf8(c.name);
        const PictureFileDeleter::Target examined = deleter.examine(file);
        EXPECT_EQ(examined.outcome, c.outcome) << c.name;
        // strerror gives its text in the encoding of the locale, hence fromLocal8Bit.
        EXPECT_EQ(examined.reason, QString::fromLocal8Bit(c.reason)) << c.name;
        // An empty offered name marks a row that has no path to compare; path() is then not asked
        // for.
        if (*c.offered) {
            EXPECT_EQ(examined.path(), bytes(pics + QString::fromUtf8(c.offered))) << c.name;
        }
    }
    // Examining must leave the files as they were, also the link's target and the contents of the
    // folder.
    EXPECT_TRUE(present(pics + QStringLiteral("plain.jpg")));
    EXPECT_TRUE(present(target));
    EXPECT_TRUE(present(pics + QStringLiteral("folder.jpg/inside.jpg")));
}

TEST(PictureFileDeleter, NeverDeletesTheProgramsOwnFiles)
{
    TempDir dir;
    const QString data = dir.path() + QStringLiteral("Data/");
    const QString catalogue = dir.write(QStringLiteral("Data/Fotarium.db"));
    dir.write(QStringLiteral("Data/Fotarium.db-wal"));
    const QString settings = dir.write(QStringLiteral("Data/Fotarium.Ini"));
    const QString log = dir.write(QStringLiteral("bin/fotarium.Log"));
    ASSERT_EQ(::symlink(bytes(dir.path() + QStringLiteral("Data")).constData(),
                        bytes(dir.path() + QStringLiteral("DataLink")).constData()), 0);
    // A hard link is a second name of the same inode, with nothing in its path that hints at the
    // catalogue, so comparing names could not catch it.
    ASSERT_EQ(::link(bytes(catalogue).constData(), bytes(dir.path() + QStringLiteral("hard.jpg")).constData()), 0);
    // The folder sub has to exist for sub/../Fotarium.db below to lead anywhere.
    dir.write(QStringLiteral("Data/sub/x.jpg"));

    // The -wal and -shm files are not added by hand: catalogueFiles has to cover them from the
    // catalogue's name alone. Settings and log are unrelated names and are added to the list.
    QStringList own = PictureFileDeleter::catalogueFiles(catalogue);
    own << settings << log;
    const PictureFileDeleter deleter(own);
    // Six ways to reach a protected file: by its own name, through "..", through a linked folder
    // and by a hard link. Each must be refused, whichever spelling a record holds.
    const QString names[] = {
        catalogue,
        data + QStringLiteral("Fotarium.db-wal"),
        data + QStringLiteral("sub/../Fotarium.db"),
        dir.path() + QStringLiteral("DataLink/Fotarium.Ini"),
        dir.path() + QStringLiteral("hard.jpg"),
        log,
    };
    for (const QString& name : names) {
        EXPECT_EQ(deleter.examine(name).outcome, Outcome::Refused) << name.toStdString();
    }
    // A journal file that appears only later is protected all the same.
    dir.write(QStringLiteral("Data/Fotarium.db-shm"));
    EXPECT_EQ(deleter.examine(data + QStringLiteral("Fotarium.db-shm")).outcome, Outcome::Refused);

    // A link of the user's that leads to the catalogue is removed as a link.
    ASSERT_EQ(::symlink(bytes(catalogue).constData(), bytes(dir.path() + QStringLiteral("soft.jpg")).constData()), 0);
    EXPECT_EQ(deleter.examine(dir.path() + QStringLiteral("soft.jpg")).outcome, Outcome::Deletable);
}

// Whatever a record names, nothing of the program's is offered: its folder,
// its installed layouts, the log's folder, the cache, the data folder, the
// catalogue's journal files (some made only later), the settings.
TEST(PictureFileDeleter, TheProgramsDeleterProtectsItsPlaces)
{
    TempDir dir; // the state and cache folders lie inside it
    const QString home = dir.path();
    const QString catalogue = dir.write(QStringLiteral("Data/Fotarium.db"));
    const QString settings = dir.write(QStringLiteral("Data/Fotarium.Ini"));
    // The installed layouts are expected in share/fotarium beside this bin folder, so prefix/bin/
    // and prefix/share/ have to keep these places relative to each other.
    const QString program = home + QStringLiteral("prefix/bin/");
    // The first five are written as the array is filled, before the deleter exists, and settings
    // was written above. The last two are only names here; their files are made after the deleter.
    const QString own[] = {
        dir.write(QStringLiteral("prefix/bin/fotarium")),
        dir.write(QStringLiteral("prefix/bin/UpDater.Exe")),
        dir.write(QStringLiteral("prefix/share/fotarium/RptPix.fr3")),
        dir.write(QStringLiteral("state/Fotarium/fotarium.Log")),
        dir.write(QStringLiteral("cache/Fotarium/fingerprints.db")),
        settings,
        catalogue + QStringLiteral("-deleting"),
        catalogue + QStringLiteral("-journal"),
    };
    // Must come after the files above and before the three writes below, so that protection is
    // tested for files on both sides of its construction.
    const PictureFileDeleter deleter = PictureFileDeleter::forProgram(catalogue, settings, program);
    dir.write(QStringLiteral("cache/Fotarium/fingerprints.db-wal"));
    dir.write(QStringLiteral("Data/Fotarium.db-deleting"));
    dir.write(QStringLiteral("Data/Fotarium.db-journal"));
    for (const QString& file : own)
        EXPECT_EQ(deleter.examine(file).outcome, Outcome::Refused) << file.toStdString();
    EXPECT_EQ(deleter.examine(home + QStringLiteral("cache/Fotarium/fingerprints.db-wal")).outcome, Outcome::Refused);
    EXPECT_EQ(deleter.examine(home + QStringLiteral("Data")).outcome, Outcome::Refused);
    // A picture below the program's folder is the user's.
    const QString picture = dir.write(QStringLiteral("prefix/bin/pictures/a.jpg"));
    // The protection covers files directly in the program's folder, not the whole tree below it:
    // prefix/bin/UpDater.Exe is refused, prefix/bin/pictures/a.jpg is offered.
    EXPECT_EQ(deleter.examine(picture).outcome, Outcome::Deletable);
}

// The catalogue and the settings may be links to files elsewhere: what they
// lead to is the program's too, however a record reaches it, and so is every
// name the pending-deletes journal uses beside the catalogue.
TEST(PictureFileDeleter, ProtectsWhatTheProgramsLinksLeadTo)
{
    TempDir dir;
    const QString real = dir.path() + QStringLiteral("real/");
    const QString data = dir.path() + QStringLiteral("Data/");
    const QString realCatalogue = dir.write(QStringLiteral("real/pics.db"));
    dir.write(QStringLiteral("real/pics.db-wal"));
    const QString realSettings = dir.write(QStringLiteral("real/settings.ini"));
    dir.write(QStringLiteral("Data/other.jpg"));
    const QString catalogue = data + QStringLiteral("Fotarium.db");
    const QString settings = data + QStringLiteral("Fotarium.Ini");
    // The names the program is given are links and the files themselves lie in real/ under other
    // names, so pics.db-wal cannot be recognised by the name Fotarium.db; the link has to be
    // followed first.
    ASSERT_EQ(::symlink(bytes(realCatalogue).constData(), bytes(catalogue).constData()), 0);
    ASSERT_EQ(::symlink(bytes(realSettings).constData(), bytes(settings).constData()), 0);
    ASSERT_EQ(::link(bytes(realCatalogue).constData(), bytes(dir.path() + QStringLiteral("hard.jpg")).constData()), 0);
    // Compare this link with the catalogue's own name: both lead to pics.db, yet only the name
    // given to forProgram is refused. Deleting soft.jpg would remove a link and leave the
    // catalogue reachable.
    ASSERT_EQ(::symlink(bytes(realCatalogue).constData(), bytes(dir.path() + QStringLiteral("soft.jpg")).constData()), 0);

    const PictureFileDeleter deleter =
        PictureFileDeleter::forProgram(catalogue, settings, dir.path() + QStringLiteral("bin/"));
    // Made only after the deleter: SQLite's and the journal's files come and go.
    for (const char* name : {"real/pics.db-shm", "Data/Fotarium.db-deleting.unreadable", "Data/Fotarium.db-deleting.x7Yq",
                             "Data/Fotarium.db-lock"})
        dir.write(QLatin1String(name));
    // Names are needed on both sides: SQLite's files beside the link's target, as
    // real/pics.db-shm, and the journal's beside the link itself, as
    // Data/Fotarium.db-deleting.x7Yq. That other.jpg is offered shows that the data folder is not
    // closed to pictures as a whole.
    const struct {
        QString file;
        Outcome outcome;
    } cases[] = {
        {realCatalogue, Outcome::Refused},
        {real + QStringLiteral("pics.db-wal"), Outcome::Refused},
        {real + QStringLiteral("pics.db-shm"), Outcome::Refused},
        {realSettings, Outcome::Refused},
        {dir.path() + QStringLiteral("hard.jpg"), Outcome::Refused},
        {catalogue, Outcome::Refused},
        {settings, Outcome::Refused},
        {data + QStringLiteral("Fotarium.db-deleting.unreadable"), Outcome::Refused},
        {data + QStringLiteral("Fotarium.db-deleting.x7Yq"), Outcome::Refused},
        {data + QStringLiteral("Fotarium.db-lock"), Outcome::Refused},
        {data + QStringLiteral("other.jpg"), Outcome::Deletable},
        {dir.path() + QStringLiteral("soft.jpg"), Outcome::Deletable}, // a user's link goes as a link
    };
    for (const auto& c : cases)
        EXPECT_EQ(deleter.examine(c.file).outcome, c.outcome) << c.file.toStdString();
}

} // namespace
} // namespace fotarium
