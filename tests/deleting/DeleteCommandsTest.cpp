#include "catalogue/SqliteError.h"
#include "deleting/DeleteCommands.h"
#include "deleting/DeleteJournal.h"
#include "deleting/PictureFileDeleter.h"
#include "deleting/RefusedRenames.h"
#include "deleting/Trash.h"
#include "support/CommandTesting.h"
#include "support/ImmutableFile.h"
#include "support/TempDir.h"
#include "support/TrashFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {
namespace {

using test::CommandFixture;
using test::FixtureRow;
using test::row;
using test::tags;

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

const QString y = QStringLiteral("y");

PictureFileDeleter deleterOf(const CommandFixture& f)
{
    return PictureFileDeleter::forCatalogue(f.catalogue.fileName());
}

// Names in a folder that a command set aside and never settled.
QStringList leftAside(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.fotarium-deleting"), QStringLiteral(".fotarium-deleting-*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

bool journalExists(const CommandFixture& f)
{
    return QFileInfo::exists(DeleteJournal::fileName(f.catalogue.fileName()));
}

QStringList undeletedLines(const DeletionReport& report)
{
    QStringList lines;
    for (const UndeletedFile& file : report.undeleted)
        lines << file.file + QStringLiteral(": ") + file.reason;
    lines.sort();
    return lines;
}

TEST(DeleteTaggedFiles, DeletesTaggedFilesThenTheirRecords)
{
    test::TempDir pictures;
    const QString pics = pictures.path();
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "upper.jpg", "locked.jpg", "folder.jpg/inside.jpg"})
        pictures.write(QLatin1String(name));
    CommandFixture f({row(1, "1.jpg", {}, {}, pics), row(2, "2.jpg", {}, y, pics), row(3, "3.jpg", {}, y, pics),
                      row(4, "4.jpg", {}, y, pics), row(5, "5.jpg", {}, {}, pics), row(6, "gone.jpg", {}, y, pics),
                      row(7, "upper.jpg", {}, "Y", pics), row(8, "locked.jpg", {}, y, pics),
                      row(9, "folder.jpg", {}, y, pics)});
    // The catalogue itself, named by a tagged record.
    const QFileInfo catalogue(f.catalogue.fileName());
    test::fillCatalogue(f.catalogue.fileName(), {row(10, catalogue.fileName(), {}, y, catalogue.path() + QLatin1Char('/'))});
    f.pix.Refresh();
    f.pix.SetIndexFieldNames(QStringLiteral("Tag"));

    test::ImmutableFile immutable(pics + QStringLiteral("locked.jpg"));
    if (!immutable.active())
        GTEST_SKIP() << "this file system refuses the immutable flag";
    const DeletionReport report = deleteTaggedFiles(f.pix, deleterOf(f));

    EXPECT_EQ(report.filesDeleted, 3);
    EXPECT_EQ(report.recordsRemoved, 3);
    for (const char* name : {"2.jpg", "3.jpg", "4.jpg"})
        EXPECT_FALSE(QFileInfo::exists(pics + QLatin1String(name))) << name;
    for (const char* name : {"1.jpg", "5.jpg", "upper.jpg", "locked.jpg", "folder.jpg/inside.jpg"})
        EXPECT_TRUE(QFileInfo::exists(pics + QLatin1String(name))) << name;
    EXPECT_TRUE(QFileInfo::exists(f.catalogue.fileName()));
    EXPECT_EQ(tags(f), (QStringList{"1:-", "5:-", "6:y", "7:Y", "8:y", "9:y", "10:y"}));
    QStringList expected{f.catalogue.fileName() + QStringLiteral(": Fotarium's own file, never deleted"),
                         pics + QStringLiteral("folder.jpg: ") + reason(EISDIR),
                         pics + QStringLiteral("locked.jpg: ") + reason(EPERM)};
    expected.sort();
    EXPECT_EQ(undeletedLines(report), expected);
    EXPECT_FALSE(f.pix.ControlsDisabled());
    EXPECT_EQ(f.pix.RecordCount(), 7); // the removed records left the list
    EXPECT_TRUE(leftAside(pics).isEmpty());
    EXPECT_FALSE(journalExists(f));

    const QString message = undeletedFilesMessage(report.undeleted);
    EXPECT_TRUE(message.contains(pics + QStringLiteral("locked.jpg (") + reason(EPERM) + QLatin1Char(')')))
        << message.toStdString();
    EXPECT_TRUE(undeletedFilesMessage({}).isEmpty());
}

TEST(DeleteRecordAndFile, DeletesTheFileNamedInTheQuestionThenItsRecord)
{
    test::TempDir pictures;
    const QString pics = pictures.path();
    for (const char* name : {"a.jpg", "b.jpg", "locked.jpg"})
        pictures.write(QLatin1String(name));
    CommandFixture f({row(1, "a.jpg", {}, {}, pics), row(2, "b.jpg", {}, {}, pics), row(3, "gone.jpg", {}, {}, pics),
                      row(4, "locked.jpg", {}, "y", pics)});
    test::ImmutableFile immutable(pics + QStringLiteral("locked.jpg"));
    if (!immutable.active())
        GTEST_SKIP() << "this file system refuses the immutable flag";

    struct Case {
        qint64 ref;
        const char* name;
        int filesDeleted;
        int recordsRemoved;
        QString reason;
    };
    const Case cases[] = {
        {2, "b.jpg", 1, 1, {}},
        {3, "gone.jpg", 0, 1, {}},               // a missing file: the record goes silently
        {4, "locked.jpg", 0, 0, reason(EPERM)}, // kept, with its record and its tag
    };
    const PictureFileDeleter deleter({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.pix.Locate(1); // a slideshow moved on while the question was open
        const DeletionReport report = deleteRecordAndFile(f.pix, c.ref, pics + QLatin1String(c.name), deleter);
        EXPECT_EQ(report.filesDeleted, c.filesDeleted);
        EXPECT_EQ(report.recordsRemoved, c.recordsRemoved);
        EXPECT_EQ(report.undeleted.empty() ? QString() : report.undeleted.front().reason, c.reason);
    }
    EXPECT_TRUE(QFileInfo::exists(pics + QStringLiteral("a.jpg")));
    EXPECT_EQ(tags(f), (QStringList{"1:-", "4:y"}));
    EXPECT_TRUE(leftAside(pics).isEmpty());
    EXPECT_THROW(deleteRecordAndFile(f.pix, 99, pics + QStringLiteral("a.jpg"), deleter), Error);
    EXPECT_TRUE(QFileInfo::exists(pics + QStringLiteral("a.jpg")));
}

// The trash takes what "Del Tag" would delete, and nothing else; a file it
// cannot take keeps its record and is named.
TEST(DeleteTaggedFiles, MovesTaggedFilesToTheTrashAndKeepsWhatItCannotTake)
{
    test::TempDir home;
    const QString pics = home.path() + QStringLiteral("pics/");
    for (const char* name : {"a/same.jpg", "b/same.jpg", "kept.jpg", "locked.jpg"})
        home.write(QStringLiteral("pics/") + QLatin1String(name), name);
    CommandFixture f({row(1, "a/same.jpg", {}, y, pics), row(2, "b/same.jpg", {}, y, pics),
                      row(3, "kept.jpg", {}, {}, pics), row(4, "gone.jpg", {}, y, pics),
                      row(5, "locked.jpg", {}, y, pics)});
    const test::TrashFolder trash(home);
    test::ImmutableFile immutable(pics + QStringLiteral("locked.jpg"));
    if (!immutable.active())
        GTEST_SKIP() << "this file system refuses the immutable flag";

    const DeletionReport report = deleteTaggedFiles(f.pix, deleterOf(f), Disposal::Trash);

    EXPECT_EQ(report.filesDeleted, 2);
    EXPECT_EQ(report.recordsRemoved, 2);
    EXPECT_EQ(tags(f), (QStringList{"3:-", "4:y", "5:y"}));
    EXPECT_EQ(undeletedLines(report), QStringList{pics + QStringLiteral("locked.jpg: ") + reason(EPERM)});
    EXPECT_TRUE(undeletedFilesMessage(report.undeleted, Disposal::Trash)
                    .startsWith(QStringLiteral("This file could not be moved to the trash; it stays")));
    for (const char* name : {"kept.jpg", "locked.jpg"})
        EXPECT_TRUE(QFileInfo::exists(pics + QLatin1String(name))) << name;
    // Two files of one name each get a place of their own, with their own
    // ".trashinfo" naming where they came from.
    const QStringList files = trash.files();
    ASSERT_EQ(files.size(), 2);
    QStringList contents;
    QStringList origins;
    for (const QString& name : files) {
        QFile file(trash.path() + QStringLiteral("files/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents << QString::fromUtf8(file.readAll());
        for (const QByteArray& line : trash.info(name).split('\n'))
            if (line.startsWith("Path="))
                origins << QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5)));
    }
    contents.sort();
    origins.sort();
    EXPECT_EQ(contents, (QStringList{"a/same.jpg", "b/same.jpg"}));
    EXPECT_EQ(origins, (QStringList{pics + QStringLiteral("a/same.jpg"), pics + QStringLiteral("b/same.jpg")}));
    EXPECT_EQ(trash.infos().size(), 2);
    EXPECT_TRUE(leftAside(pics + QStringLiteral("a")).isEmpty());
    EXPECT_FALSE(journalExists(f));

    // Where no trash can be made the file stays, never deleted instead.
    QDir(trash.path()).removeRecursively();
    home.write(QStringLiteral("xdg/Trash"), "not a folder");
    const DeletionReport refused =
        deleteRecordAndFile(f.pix, 3, pics + QStringLiteral("kept.jpg"), deleterOf(f), Disposal::Trash);
    EXPECT_EQ(undeletedLines(refused), QStringList{pics + QStringLiteral("kept.jpg: Cannot write in the trash ")
                                                   + trash.path().chopped(1) + QStringLiteral(": ") + reason(ENOTDIR)});
    EXPECT_TRUE(QFileInfo::exists(pics + QStringLiteral("kept.jpg")));
    EXPECT_EQ(tags(f), (QStringList{"3:-", "4:y", "5:y"}));
    EXPECT_FALSE(journalExists(f));
}

// Two tagged records with their files and one untagged record, for the
// commands run against a catalogue or a stop that gets in their way.
struct DeleteFixture {
    DeleteFixture()
        : pics(pictures.path()),
          f({row(1, "1.jpg", {}, y, pics), row(2, "2.jpg", {}, y, pics), row(3, "3.jpg", {}, {}, pics)}),
          trash(pictures)
    {
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
            pictures.write(QLatin1String(name));
    }

    // Every record and its file are together: both there, or both gone (into
    // the trash when trashed names them, each with its ".trashinfo").
    void expectTogether(const QStringList& expectedTags, const QStringList& trashed = {}) const
    {
        QStringList infos;
        for (const QString& name : trashed)
            infos << name + QStringLiteral(".trashinfo");
        EXPECT_EQ(trash.files(), trashed);
        EXPECT_EQ(trash.infos(), infos);
        const QStringList stored = tags(f);
        EXPECT_EQ(stored, expectedTags);
        for (int ref = 1; ref <= 3; ++ref) {
            const bool listed = std::any_of(stored.begin(), stored.end(), [&](const QString& tag) {
                return tag.startsWith(QString::number(ref) + QLatin1Char(':'));
            });
            EXPECT_EQ(QFileInfo::exists(pics + QStringLiteral("%1.jpg").arg(ref)), listed) << ref;
        }
        EXPECT_TRUE(leftAside(pics).isEmpty()) << leftAside(pics).join(' ').toStdString();
    }

    // Before anything moves, the journal names each file's place in the trash,
    // and that place is described there already.
    void expectTrashPlacesNoted() const
    {
        const std::vector<PendingDelete> lines = DeleteJournal(f.catalogue.fileName()).read();
        EXPECT_FALSE(lines.empty());
        for (const PendingDelete& line : lines) {
            const QString place = QFile::decodeName(line.temporary);
            EXPECT_TRUE(place.startsWith(trash.path() + QStringLiteral("files/"))) << place.toStdString();
            const QString name = place.mid(place.lastIndexOf(QLatin1Char('/')) + 1);
            EXPECT_TRUE(trash.info(name).contains("\nPath=" + line.path + '\n')) << trash.info(name).toStdString();
            EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(line.path)));
        }
    }

    test::TempDir pictures;
    QString pics;
    CommandFixture f;
    test::TrashFolder trash; // after the catalogue, which points XDG_DATA_HOME at its own folder
};

struct Command {
    const char* name;
    std::function<DeletionReport(DeleteFixture&, const DeleteStepHook&)> run;
    QStringList tagsAfter;    // once the command went through
    QStringList trashedAfter; // likewise
    Disposal disposal;
};

DeletionReport deleteFirst(DeleteFixture& d, Disposal disposal, const DeleteStepHook& hook)
{
    return deleteRecordAndFile(d.f.pix, 1, d.pics + QStringLiteral("1.jpg"), deleterOf(d.f), disposal, hook);
}

const Command commands[] = {
    {"Delete", [](DeleteFixture& d, const DeleteStepHook& hook) { return deleteFirst(d, Disposal::Delete, hook); },
     {"2:y", "3:-"}, {}, Disposal::Delete},
    {"Del Tag",
     [](DeleteFixture& d, const DeleteStepHook& hook) {
         return deleteTaggedFiles(d.f.pix, deleterOf(d.f), Disposal::Delete, hook);
     },
     {"3:-"}, {}, Disposal::Delete},
    {"Delete to the trash",
     [](DeleteFixture& d, const DeleteStepHook& hook) { return deleteFirst(d, Disposal::Trash, hook); },
     {"2:y", "3:-"}, {"1.jpg"}, Disposal::Trash},
    {"Del Tag to the trash",
     [](DeleteFixture& d, const DeleteStepHook& hook) {
         return deleteTaggedFiles(d.f.pix, deleterOf(d.f), Disposal::Trash, hook);
     },
     {"3:-"}, {"1.jpg", "2.jpg"}, Disposal::Trash},
};

// A catalogue that will not take the change: nothing is deleted, the command
// says so, and every file keeps its record.
TEST(DeleteCommands, ACatalogueThatRefusesTheChangeDeletesNothing)
{
    struct Failure {
        const char* name;
        std::function<void(DeleteFixture&, sqlite3*&)> arrange;
        std::function<void(DeleteFixture&, DeleteStep)> hook;
        const char* says; // the message's start: %1 the catalogue, %2 what was not done
    };
    const char* const undone = "Nothing was %2: ";
    const Failure failures[] = {
        {"read-only", [](DeleteFixture& d, sqlite3*&) { d.f.makeReadOnly(); }, {},
         "The catalogue %1 is read-only; nothing was %2."},
        {"locked by another program",
         [](DeleteFixture& d, sqlite3*& other) {
             ASSERT_EQ(sqlite3_open(d.f.catalogue.fileName().toUtf8().constData(), &other), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
         },
         {}, "The catalogue %1 is in use by another program; nothing was %2."},
        // The files are set aside when the commit fails: they come back.
        {"commit refused", [](DeleteFixture&, sqlite3*&) {},
         [](DeleteFixture&, DeleteStep step) {
             if (step == DeleteStep::Renamed)
                 throw SqliteError(SQLITE_FULL, QStringLiteral("database or disk is full"));
         },
         undone},
        // Under the write lock the first file's row goes by another way: its
        // file is set aside (or in the trash) when its row cannot be removed.
        {"row gone inside the transaction", [](DeleteFixture&, sqlite3*&) {},
         [](DeleteFixture& d, DeleteStep step) {
             if (step == DeleteStep::JournalWritten)
                 d.f.db.exec(QStringLiteral("DELETE FROM MyPics WHERE Ref = 1"));
         },
         undone},
    };
    for (const Failure& failure : failures) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(failure.name) + ", " + command.name);
            DeleteFixture d;
            sqlite3* other = nullptr;
            failure.arrange(d, other);
            try {
                command.run(d, [&](DeleteStep step) {
                    if (failure.hook)
                        failure.hook(d, step);
                });
                ADD_FAILURE() << "no error";
            } catch (const Error& error) {
                const QString says = QString::fromUtf8(failure.says)
                                         .replace(QStringLiteral("%1"), d.f.catalogue.fileName())
                                         .replace(QStringLiteral("%2"), command.disposal == Disposal::Trash
                                                                            ? QStringLiteral("moved to the trash")
                                                                            : QStringLiteral("deleted"));
                EXPECT_TRUE(error.message().startsWith(says)) << error.what();
            }
            sqlite3_close(other);
            d.expectTogether({"1:y", "2:y", "3:-"});
            EXPECT_EQ(d.f.pix.RecordCount(), 3);
            EXPECT_FALSE(journalExists(d.f));
            EXPECT_FALSE(d.f.pix.ControlsDisabled());
        }
    }
}

// When the commit fails, the files come back before the write lock goes: no
// other window can settle their journal lines, or delete, in between.
TEST(DeleteCommands, AFailedCommitPutsTheFilesBackUnderTheWriteLock)
{
    static sqlite3* other;
    static bool failed;
    static int putBack;
    static int lockedMeanwhile;
    static RenameCalls system;
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        DeleteFixture d;
        ASSERT_EQ(sqlite3_open(d.f.catalogue.fileName().toUtf8().constData(), &other), SQLITE_OK);
        failed = false;
        putBack = lockedMeanwhile = 0;
        system = renameCalls();
        renameCalls().renameNoReplace = [](const char* from, const char* to) {
            if (failed) {
                ++putBack;
                if (sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_BUSY)
                    ++lockedMeanwhile;
                else
                    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            return system.renameNoReplace(from, to);
        };
        EXPECT_THROW(command.run(d,
                                 [](DeleteStep step) {
                                     if (step == DeleteStep::Renamed) {
                                         failed = true;
                                         throw SqliteError(SQLITE_IOERR, QStringLiteral("disk I/O error"));
                                     }
                                 }),
                     Error);
        renameCalls() = system;
        sqlite3_close(other);
        EXPECT_GT(putBack, 0);
        EXPECT_EQ(lockedMeanwhile, putBack);
        d.expectTogether({"1:y", "2:y", "3:-"});
    }
}

// Another program changes a chosen row after the list was read and before
// the write lock: the row is read again under the lock, and a row that
// changed keeps its file and is named.
TEST(DeleteCommands, ARowChangedByAnotherProgramAfterTheChoiceKeepsItsFile)
{
    const struct {
        const char* change;
        const char* sql;
        const char* tagsAfterDelTag;
    } cases[] = {
        {"untagged", "UPDATE MyPics SET Tag = NULL WHERE Ref = 1", "1:-"},
        {"tagged otherwise", "UPDATE MyPics SET Tag = 'Y' WHERE Ref = 1", "1:Y"},
        {"renamed", "UPDATE MyPics SET Name = 'other.jpg' WHERE Ref = 1", "1:y"},
        {"moved", "UPDATE MyPics SET Path = '/elsewhere/' WHERE Ref = 1", "1:y"},
    };
    for (const auto& c : cases) {
        for (const Disposal disposal : {Disposal::Delete, Disposal::Trash}) {
            SCOPED_TRACE(std::string(c.change) + (disposal == Disposal::Trash ? ", to the trash" : ""));
            DeleteFixture d;
            // A second connection, as another program (or another window) has.
            Database other(d.f.catalogue.fileName());
            other.exec(QString::fromUtf8(c.sql));
            const DeletionReport report = deleteTaggedFiles(d.f.pix, deleterOf(d.f), disposal);
            EXPECT_EQ(undeletedLines(report),
                      QStringList{d.pics + QStringLiteral("1.jpg: Its record changed in the catalogue meanwhile")});
            EXPECT_TRUE(undeletedFilesMessage(report.undeleted, disposal).contains(d.pics + QStringLiteral("1.jpg")));
            EXPECT_TRUE(QFileInfo::exists(d.pics + QStringLiteral("1.jpg")));
            EXPECT_FALSE(QFileInfo::exists(d.pics + QStringLiteral("2.jpg")));
            EXPECT_EQ(tags(d.f), (QStringList{QString::fromUtf8(c.tagsAfterDelTag), "3:-"}));
            EXPECT_FALSE(journalExists(d.f));
        }
    }
}

// A stop (a crash, a power cut) after any step: the next start finishes the
// delete or undoes it, and every file is with its record or gone with it.
TEST(DeleteCommands, AStopAfterAnyStepIsSettledAtTheNextStart)
{
    struct Stop {};
    const struct {
        DeleteStep step;
        bool deleted; // whether the command counts as done after the restart
    } stops[] = {
        {DeleteStep::JournalWritten, false},
        {DeleteStep::FileMoved, false}, // after the first file moved
        {DeleteStep::Renamed, false},
        {DeleteStep::Committed, true},
        {DeleteStep::Unlinked, true},
    };
    for (const auto& stop : stops) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(command.name) + ", stopped after step " + std::to_string(int(stop.step)));
            DeleteFixture d;
            EXPECT_THROW(command.run(d, [&](DeleteStep step) {
                if (step == DeleteStep::JournalWritten && command.disposal == Disposal::Trash)
                    d.expectTrashPlacesNoted();
                if (step == stop.step)
                    throw Stop{};
            }),
                         Stop);
            Database restarted(d.f.catalogue.fileName());
            EXPECT_EQ(settlePendingDeletes(restarted, deleterOf(d.f)).shown, QString());
            if (stop.deleted)
                d.expectTogether(command.tagsAfter, command.trashedAfter);
            else
                d.expectTogether({"1:y", "2:y", "3:-"});
            EXPECT_FALSE(journalExists(d.f));
        }
    }
}

// What changed after the stop is left alone, and both names are told.
TEST(DeleteCommands, ASettlingThatFindsAChangeLeavesBothAndNamesThem)
{
    const struct {
        const char* name;
        std::function<void(DeleteFixture&, const QString& aside)> change;
    } cases[] = {
        {"another file set in the file's place",
         [](DeleteFixture& d, const QString&) { d.pictures.write(QStringLiteral("1.jpg"), "new"); }},
        {"the set-aside file replaced",
         [](DeleteFixture& d, const QString& aside) {
             // Kept elsewhere, so that the new file cannot take its inode.
             QFile::rename(aside, d.pics + QStringLiteral("kept"));
             QFile other(aside);
             ASSERT_TRUE(other.open(QIODevice::WriteOnly));
         }},
        {"the record moved to another file",
         [](DeleteFixture& d, const QString&) {
             Database db(d.f.catalogue.fileName());
             db.exec(QStringLiteral("UPDATE MyPics SET Name = 'moved.jpg' WHERE Ref = 1"));
         }},
    };
    struct Stop {};
    for (const Disposal disposal : {Disposal::Delete, Disposal::Trash}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (disposal == Disposal::Trash ? ", to the trash" : ""));
            DeleteFixture d;
            const QString aside = disposal == Disposal::Trash ? d.trash.path() + QStringLiteral("files/1.jpg")
                                                              : d.pics + QStringLiteral(".1.jpg.fotarium-deleting");
            EXPECT_THROW(deleteFirst(d, disposal,
                                     [](DeleteStep step) {
                                         if (step == DeleteStep::Renamed)
                                             throw Stop{};
                                     }),
                         Stop);
            c.change(d, aside);
            Database restarted(d.f.catalogue.fileName());
            const QString message = settlePendingDeletes(restarted, deleterOf(d.f)).shown;
            EXPECT_TRUE(message.contains(d.pics + QStringLiteral("1.jpg"))) << message.toStdString();
            EXPECT_TRUE(message.contains(aside)) << message.toStdString();
            EXPECT_TRUE(QFileInfo::exists(aside));
            EXPECT_EQ(tags(d.f), (QStringList{"1:y", "2:y", "3:-"}));
            EXPECT_EQ(settlePendingDeletes(restarted, deleterOf(d.f)).shown, QString()); // told once
        }
    }
}

// A NUL in Path or Name would cut the path short at the system call and
// delete another file; a relative path depends on where the program started.
TEST(DeleteCommands, ARecordThatDoesNotNameExactlyOneFileIsRefused)
{
    test::TempDir pictures;
    const QString pics = pictures.path();
    pictures.write(QStringLiteral("a.jpg"));
    const QString nul(QChar(0));
    CommandFixture f({row(1, "a.jpg", {}, {}, pics), row(2, "a.jpg" + nul + "b.jpg", {}, y, pics),
                      row(3, "a.jpg", {}, y, pics.chopped(1) + nul + "/"), row(4, "a.jpg", {}, y, QString())});
    const QStringList before = tags(f);
    const QStringList refused{pics + "a.jpg" + nul + "b.jpg", pics.chopped(1) + nul + "/a.jpg", "a.jpg"};
    QStringList expected;
    for (const QString& file : refused)
        expected << file + QStringLiteral(": The record does not name exactly one file");
    expected.sort();

    const DeletionReport tagged = deleteTaggedFiles(f.pix, deleterOf(f));
    EXPECT_EQ(undeletedLines(tagged), expected);
    EXPECT_TRUE(undeletedFilesMessage(tagged.undeleted).contains(pics + QStringLiteral("a.jpg\\0b.jpg")));
    for (int i = 0; i < 3; ++i) {
        const DeletionReport one = deleteRecordAndFile(f.pix, i + 2, refused[i], deleterOf(f));
        EXPECT_EQ(undeletedLines(one), QStringList{refused[i] + QStringLiteral(": The record does not name exactly one file")});
    }
    EXPECT_TRUE(QFileInfo::exists(pics + QStringLiteral("a.jpg")));
    EXPECT_EQ(tags(f), before);
}

// The same file listed twice (a folder added again through a link or a bind
// mount, or under another letter case on a card, or a link to it listed) is
// kept while an untagged record lists it.
TEST(DeleteTaggedFiles, KeepsAFileThatARecordThatStaysListsToo)
{
    test::TempDir dir;
    const QString real = dir.path() + QStringLiteral("real/");
    const QString link = dir.path() + QStringLiteral("link/");
    const QString other = dir.path() + QStringLiteral("other/");
    for (const char* name : {"real/a.jpg", "real/b.jpg", "real/c.jpg", "real/d.jpg", "real/e.jpg", "other/keep.txt"})
        dir.write(QLatin1String(name));
    ASSERT_EQ(::symlink(QFile::encodeName(real.chopped(1)).constData(), QFile::encodeName(link.chopped(1)).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(real + "c.jpg").constData(), QFile::encodeName(other + "c2.jpg").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(real + "d.jpg").constData(), QFile::encodeName(other + "alias.jpg").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(real + "e.jpg").constData(), QFile::encodeName(real + "e-link.jpg").constData()), 0);
    // Tagged records whose files are links themselves: deleting one deletes
    // the link, and a record that stays and reaches its file through that
    // link (absolute, or relative over two links) keeps it; one that reaches
    // the file the link leads to by its own way does not.
    for (const char* name : {"real/f.jpg", "real/g.jpg", "real/i.jpg"})
        dir.write(QLatin1String(name));
    const auto makeLink = [&](const QByteArray& target, const QString& at) {
        ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
    };
    makeLink("f.jpg", real + "f-link.jpg");
    makeLink(QFile::encodeName(real + "f-link.jpg"), other + "f-chain.jpg");
    makeLink("g.jpg", real + "g-link.jpg");
    makeLink("../real/g-link.jpg", other + "g-chain1.jpg");
    makeLink("g-chain1.jpg", other + "g-chain2.jpg");
    makeLink("i.jpg", real + "i-link.jpg");
    makeLink(QFile::encodeName(real + "i.jpg"), other + "i-direct.jpg");
    CommandFixture f({row(1, "a.jpg", {}, {}, real), row(2, "a.jpg", {}, y, link), // shared with an untagged record
                      row(3, "b.jpg", {}, y, real), row(4, "b.jpg", {}, y, link),  // both going: one file, two records
                      row(5, "c.jpg", {}, {}, real), row(6, "c2.jpg", {}, y, other), // a hard link under another name
                      row(7, "alias.jpg", {}, {}, other), row(8, "d.jpg", {}, y, real), // kept through a link of its own
                      row(9, "e-link.jpg", {}, {}, link), row(10, "e.jpg", {}, y, link), // a link reached through a link
                      row(11, "f-link.jpg", {}, y, real), row(12, "f-chain.jpg", {}, {}, other),
                      row(13, "g-link.jpg", {}, y, real), row(14, "g-chain2.jpg", {}, {}, other),
                      row(15, "i-link.jpg", {}, y, real), row(16, "i-direct.jpg", {}, {}, other)});

    const DeletionReport report = deleteTaggedFiles(f.pix, deleterOf(f));

    QStringList kept;
    for (const QString& file : {link + QStringLiteral("a.jpg"), real + QStringLiteral("d.jpg"), link + QStringLiteral("e.jpg"),
                                real + QStringLiteral("f-link.jpg"), real + QStringLiteral("g-link.jpg")})
        kept << file + QStringLiteral(": It is also the file of a record that stays");
    kept.sort();
    EXPECT_EQ(undeletedLines(report), kept);
    for (const char* name : {"real/a.jpg", "real/c.jpg", "real/d.jpg", "real/e.jpg", "real/f-link.jpg", "real/g-link.jpg",
                             "real/f.jpg", "real/g.jpg", "real/i.jpg"})
        EXPECT_TRUE(QFileInfo::exists(dir.path() + QLatin1String(name))) << name;
    EXPECT_FALSE(QFileInfo::exists(real + QStringLiteral("b.jpg")));
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("c2.jpg")));
    EXPECT_FALSE(QFileInfo(real + QStringLiteral("i-link.jpg")).isSymLink());
    EXPECT_EQ(report.filesDeleted, 3);
    EXPECT_EQ(report.recordsRemoved, 4);
    EXPECT_EQ(tags(f), (QStringList{"1:-", "2:y", "5:-", "7:-", "8:y", "9:-", "10:y", "11:y", "12:-", "13:y", "14:-",
                                    "16:-"}));
}

// The trash is the user's own for a file on its disk, otherwise the one at
// the top of the file's own disk; where none can be had or written, the file
// stays with its record and the reason is told at once, and no trash keeps a
// description of it.
TEST(DeleteRecordAndFile, FindsTheTrashOfTheFilesDiskOrSaysWhyNot)
{
    using Marks = std::vector<std::unique_ptr<test::ImmutableFile>>;
    const QString uid = QString::number(::getuid());
    const struct {
        const char* name;
        const char* folder; // of the file, below the test's folder; "disk/" plays a disk of its own
        std::function<void(const test::TempDir&, Marks&)> arrange;
        QString trash;  // where the file goes, below the test's folder; empty when it stays
        QString reason; // why it stays: %1 is the test's folder
    } cases[] = {
        {"on the user's disk", "pics/", {}, QStringLiteral("xdg/Trash"), {}},
        {"another disk, its trash made", "disk/pics/", {}, QStringLiteral("disk/.Trash-") + uid, {}},
        {"another disk with a shared trash", "disk/pics/",
         [](const test::TempDir& dir, Marks&) {
             ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("disk/.Trash")));
             ::chmod(QFile::encodeName(dir.path() + QStringLiteral("disk/.Trash")).constData(), 01777);
         },
         QStringLiteral("disk/.Trash/") + uid, {}},
        {"a shared trash without the sticky bit", "disk/pics/",
         [](const test::TempDir& dir, Marks&) { ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("disk/.Trash"))); },
         QStringLiteral("disk/.Trash-") + uid, {}},
        {"a shared trash that is a link", "disk/pics/",
         [](const test::TempDir& dir, Marks&) {
             ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("disk/elsewhere")));
             ::chmod(QFile::encodeName(dir.path() + QStringLiteral("disk/elsewhere")).constData(), 01777);
             ASSERT_EQ(::symlink("elsewhere", QFile::encodeName(dir.path() + QStringLiteral("disk/.Trash")).constData()), 0);
         },
         QStringLiteral("disk/.Trash-") + uid, {}},
        {"another disk without a trash", "disk/pics/",
         [](const test::TempDir& dir, Marks& marks) {
             marks.push_back(std::make_unique<test::ImmutableFile>(dir.path() + QStringLiteral("disk")));
         },
         {}, QStringLiteral("%1disk has no trash of its own")},
        {"the trash's info folder cannot be written", "pics/",
         [](const test::TempDir& dir, Marks& marks) {
             ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("xdg/Trash/info")));
             marks.push_back(std::make_unique<test::ImmutableFile>(dir.path() + QStringLiteral("xdg/Trash/info")));
         },
         {}, QStringLiteral("Cannot write in the trash %1xdg/Trash: ") + reason(EPERM)},
        {"the trash's files folder is a link", "pics/",
         [](const test::TempDir& dir, Marks&) {
             ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("xdg/Trash")));
             ASSERT_EQ(::symlink("/tmp", QFile::encodeName(dir.path() + QStringLiteral("xdg/Trash/files")).constData()), 0);
         },
         {}, QStringLiteral("Cannot write in the trash %1xdg/Trash: ") + reason(ENOTDIR)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString folder = dir.path() + QLatin1String(c.folder);
        const QString file = dir.write(QLatin1String(c.folder) + QStringLiteral("a.jpg"), "a");
        CommandFixture f({row(1, "a.jpg", {}, {}, folder)});
        const test::TrashFolder home(dir);
        const QByteArray disk = QFile::encodeName(dir.path() + QStringLiteral("disk"));
        const ScopedMountPoints mounts([&](const QByteArray& place) -> std::optional<QByteArray> {
            if (place == disk || place.startsWith(disk + '/'))
                return disk;
            return std::nullopt;
        });
        Marks marks;
        if (c.arrange)
            c.arrange(dir, marks);
        if (!marks.empty() && !marks.front()->active())
            GTEST_SKIP() << "this file system refuses the immutable flag";

        if (!c.trash.isEmpty()) {
            // Stopped once the file is in the trash: the next start knows
            // that trash for one, and puts the file back.
            struct Stop {};
            EXPECT_THROW(deleteRecordAndFile(f.pix, 1, file, deleterOf(f), Disposal::Trash,
                                             [](DeleteStep step) {
                                                 if (step == DeleteStep::Renamed)
                                                     throw Stop{};
                                             }),
                         Stop);
            EXPECT_FALSE(QFileInfo::exists(file));
            Database restarted(f.catalogue.fileName());
            EXPECT_EQ(settlePendingDeletes(restarted, deleterOf(f)).shown, QString());
            EXPECT_TRUE(QFileInfo::exists(file));
            EXPECT_FALSE(journalExists(f));
        }

        const DeletionReport report = deleteRecordAndFile(f.pix, 1, file, deleterOf(f), Disposal::Trash);

        EXPECT_FALSE(journalExists(f));
        if (c.trash.isEmpty()) {
            EXPECT_EQ(undeletedLines(report), QStringList{file + QStringLiteral(": ") + c.reason.arg(dir.path())});
            EXPECT_TRUE(QFileInfo::exists(file));
            EXPECT_EQ(tags(f), QStringList{"1:-"});
            marks.clear();
            for (const QString& trash : {QStringLiteral("xdg/Trash/info"), QStringLiteral("disk/.Trash-") + uid + "/info"})
                EXPECT_TRUE(QDir(dir.path() + trash).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
            continue;
        }
        const QString trash = dir.path() + c.trash;
        EXPECT_TRUE(report.undeleted.empty()) << undeletedLines(report).join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/files/a.jpg")));
        QFile info(trash + QStringLiteral("/info/a.jpg.trashinfo"));
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        EXPECT_TRUE(info.readAll().startsWith("[Trash Info]\nPath=" + QFile::encodeName(file) + "\nDeletionDate="));
        EXPECT_EQ(tags(f), QStringList{});
        struct stat made;
        ASSERT_EQ(::lstat(QFile::encodeName(trash).constData(), &made), 0);
        EXPECT_EQ(made.st_mode & 07777, 0700u);
    }
}

// On a file system that refuses RENAME_NOREPLACE (sshfs and other FUSE
// file systems), and hard links too, every command works, and a stop is
// settled as anywhere.
TEST(DeleteCommands, WorkWhereTheFileSystemRefusesRenameNoReplace)
{
    struct Stop {};
    const struct {
        const char* name;
        int renameError;
        int linkError;
    } systems[] = {{"no RENAME_NOREPLACE", EINVAL, 0}, {"no RENAME_NOREPLACE, no hard links", EINVAL, EPERM}};
    for (const auto& system : systems) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(system.name) + ", " + command.name);
            const test::RefusedRenames refused(system.renameError, system.linkError);
            DeleteFixture d;
            EXPECT_THROW(command.run(d, [](DeleteStep step) {
                if (step == DeleteStep::Renamed)
                    throw Stop{};
            }),
                         Stop);
            Database restarted(d.f.catalogue.fileName());
            EXPECT_EQ(settlePendingDeletes(restarted, deleterOf(d.f)).shown, QString());
            d.expectTogether({"1:y", "2:y", "3:-"});

            const DeletionReport report = command.run(d, {});
            EXPECT_TRUE(report.undeleted.empty()) << undeletedLines(report).join(' ').toStdString();
            d.expectTogether(command.tagsAfter, command.trashedAfter);
            EXPECT_FALSE(journalExists(d.f));
        }
    }
}

// A name that the file system takes, but too long for ".<name>.fotarium-
// deleting", is set aside under a short hidden name and deleted all the same.
TEST(DeleteCommands, SetAsideAFileWhoseNameIsTooLongForItsSetAsideName)
{
    struct Stop {};
    test::TempDir pictures;
    const QString pics = pictures.path();
    const QString name = QString(246, QLatin1Char('n')) + QStringLiteral(".jpg"); // 250 bytes
    pictures.write(name, "long");
    CommandFixture f({row(1, name, {}, y, pics)});

    const auto stopAfterRename = [&](DeleteStep step) {
        if (step != DeleteStep::Renamed)
            return;
        const std::vector<PendingDelete> noted = DeleteJournal(f.catalogue.fileName()).read();
        EXPECT_EQ(noted.size(), 1u);
        EXPECT_EQ(leftAside(pics).size(), 1);
        EXPECT_TRUE(leftAside(pics).value(0).startsWith(QStringLiteral(".fotarium-deleting-")));
        if (!noted.empty()) {
            EXPECT_EQ(QFile::decodeName(noted.front().temporary), pics + leftAside(pics).value(0));
        }
        throw Stop{};
    };
    EXPECT_THROW(deleteTaggedFiles(f.pix, deleterOf(f), Disposal::Delete, stopAfterRename), Stop);
    Database restarted(f.catalogue.fileName());
    EXPECT_EQ(settlePendingDeletes(restarted, deleterOf(f)).shown, QString());
    EXPECT_TRUE(QFileInfo::exists(pics + name));
    EXPECT_TRUE(leftAside(pics).isEmpty());

    f.pix.Refresh();
    const DeletionReport report = deleteTaggedFiles(f.pix, deleterOf(f));
    EXPECT_TRUE(report.undeleted.empty()) << undeletedLines(report).join(' ').toStdString();
    EXPECT_EQ(report.filesDeleted, 1);
    EXPECT_FALSE(QFileInfo::exists(pics + name));
    EXPECT_TRUE(leftAside(pics).isEmpty());
    EXPECT_TRUE(tags(f).isEmpty());
}

// A second program starting on the catalogue while a command runs settles
// nothing of that command's before its commit, and after it only what the
// command itself would do: every file stays with its record or goes with it.
TEST(DeleteCommands, ASettlingByAnotherProgramDuringACommandKeepsFilesWithTheirRecords)
{
    for (const DeleteStep during : {DeleteStep::JournalWritten, DeleteStep::Renamed, DeleteStep::Committed}) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(command.name) + ", another start after step " + std::to_string(int(during)));
            DeleteFixture d;
            QString told;
            const DeletionReport report = command.run(d, [&](DeleteStep step) {
                if (step != during)
                    return;
                Database other(d.f.catalogue.fileName());
                told = settlePendingDeletes(other, deleterOf(d.f)).shown;
            });
            EXPECT_TRUE(report.undeleted.empty()) << undeletedLines(report).join(' ').toStdString();
            d.expectTogether(command.tagsAfter, command.trashedAfter);
            EXPECT_FALSE(journalExists(d.f));
            if (during != DeleteStep::Committed) {
                EXPECT_TRUE(told.contains(DeleteJournal::fileName(d.f.catalogue.fileName()))) << told.toStdString();
            }
        }
    }
}

} // namespace
} // namespace fotarium
