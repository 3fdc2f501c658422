/*
 * Runs imports from temporary folders into a test catalogue and compares the returned counts with
 * the rows read back by SQL. Most tests write pictures, list them with ScanFolder and hand the
 * list to importFiles, which records the files in that order. Together they fix three rules: a
 * file is known by its Path and Name joined, with letter case; the import stops at the first file
 * it cannot record; and what was stored before a stop or a cancel remains.
 */
#include "importing/Importer.h"
#include "importing/ScanFolder.h"
#include "support/CommandTesting.h"
#include "support/ImmutableFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {
namespace {

using test::CommandFixture;
using test::TempDir;


// Everything stored, in key order, as "Ref ID Path Name Tag DateTime Size".
QStringList stored(const CommandFixture& f)
{
    // Joining with NULL in SQL makes the whole text NULL, so an untagged record needs ifnull to
    // show up, as "-".
    return f.query(QStringLiteral("SELECT Ref || ' ' || ID || ' ' || Path || ' ' || Name || ' ' || ifnull(Tag, '-') || ' ' "
                                  "|| DateTime || ' ' || Size FROM MyPics ORDER BY Ref"));
}

QStringList storedFiles(const CommandFixture& f)
{
    return f.query(QStringLiteral("SELECT Path || Name FROM MyPics ORDER BY Ref"));
}

// Scans and imports in one step, sub-folders included. The upper-case mask finds lower-case names
// too. Tests that change files between the scan and the import call the two functions themselves
// instead.
ImportResult import(CommandFixture& f, const QString& folder, qint64 runId = 1, const ImportProgressHook& progress = {})
{
    return importFiles(f.pix, ScanFolder(folder, QStringLiteral("*.JPG"), true), folder, runId, progress);
}

TEST(Import, RecordsEachNewFileOnceUnderTheSearchedFolder)
{
    CommandFixture f;
    TempDir dir;
    const QString pics = dir.path() + QStringLiteral("Pics");
    // The mask leaves c.png out, so three of the four files are added. Their 1500 bytes are stored
    // as 2.0 kilobytes and second 37 as 36.
    for (const char* name : {"a.jpg", "B.JPG", "c.png", "2019/d.jpg"}) {
        const QString file = dir.write(QStringLiteral("Pics/") + QLatin1String(name), QByteArray(1500, 'x'));
        test::setModified(file, QDateTime(QDate(2019, 5, 1), QTime(10, 15, 37)));
    }

    ImportResult result = import(f, pics, 8);
    EXPECT_EQ(result.added, 3);
    EXPECT_FALSE(result.stoppedByError());
    const QString path = pics + QLatin1Char('/');
    // Path is the searched folder with its closing "/", and Name is all that follows, so a file in
    // a sub-folder has "2019/" in its Name. The run number 8 goes into the ID column.
    EXPECT_EQ(stored(f), (QStringList{
                             QStringLiteral("1 8 %1 a.jpg - 2019-05-01 10:15:36.000 2.0").arg(path),
                             QStringLiteral("2 8 %1 B.JPG - 2019-05-01 10:15:36.000 2.0").arg(path),
                             QStringLiteral("3 8 %1 2019/d.jpg - 2019-05-01 10:15:36.000 2.0").arg(path),
                         }));
    EXPECT_EQ(f.pix.RecordCount(), 3);

    result = import(f, pics);
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(result.skipped, 3);

    // The sub-folder names the same file: Path and Name together equal it.
    result = import(f, pics + QStringLiteral("/2019"));
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(result.skipped, 1);

    // The root itself, and a folder given with several trailing "/".
    EXPECT_EQ(folderPrefix(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(folderPrefix(QStringLiteral("/a//")), QStringLiteral("/a/"));
    // The doubled "/" has to be reduced to one before the comparison; otherwise no path would
    // equal a stored one and all three files would be added again.
    EXPECT_EQ(import(f, pics + QStringLiteral("//")).skipped, 3);
}

TEST(Import, ChecksAgainstWhatTheDatasetListsWithLetterCase)
{
    TempDir dir;
    const QString pics = dir.path() + QStringLiteral("Pics/");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        dir.write(QStringLiteral("Pics/") + QLatin1String(name));
    // a.jpg is catalogued untagged, b.jpg tagged, C.jpg under another case.
    CommandFixture f({test::row(1, QStringLiteral("a.jpg"), {}, {}, pics),
                      test::row(2, QStringLiteral("b.jpg"), {}, QStringLiteral("y"), pics),
                      test::row(3, QStringLiteral("C.jpg"), {}, {}, pics)},
                     ListQuery::Tagged);
    // Only b.jpg is skipped. The untagged record of a.jpg is not in the list, so the file gets a
    // second row, and c.jpg gets its own row beside C.jpg.
    const ImportResult result = import(f, pics);
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(storedFiles(f), (QStringList{pics + "a.jpg", pics + "b.jpg", pics + "C.jpg", pics + "a.jpg", pics + "c.jpg"}));
}

// A record names a file by Path and Name together, however the two split
// it: under a folder above the searched one, below it, or with no Path.
TEST(Import, KnowsAFileWhereverItsRecordSplitsItsPath)
{
    TempDir dir;
    const QString top = dir.path();
    for (const char* name : {"a.jpg", "2019/b.jpg", "2019/05/c.jpg", "2019/05/d.jpg"})
        dir.write(QStringLiteral("Pics/") + QLatin1String(name));
    CommandFixture f({
        test::row(1, QStringLiteral("Pics/a.jpg"), {}, {}, top),
        test::row(2, QStringLiteral("b.jpg"), {}, {}, top + QStringLiteral("Pics/2019/")),
        test::row(3, QStringLiteral("C.jpg"), {}, {}, top + QStringLiteral("Pics/2019/05/")),
        test::row(4, QStringLiteral("pics/2019/05/c.jpg"), {}, {}, top),
        test::row(5, QStringLiteral("a.jpg"), {}, {}, top + QStringLiteral("Pics2/")),
        test::row(6, top + QStringLiteral("Pics/2019/05/d.jpg"), {}, {}, QString()),
    });

    // Records 1, 2 and 6 make a.jpg, b.jpg and d.jpg known. c.jpg is new, because records 3 and 4
    // differ from it in the case of a letter. Record 5 lies in Pics2, whose name merely begins
    // like that of the searched folder.
    ImportResult result = import(f, top + QStringLiteral("Pics"));
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.skipped, 3);
    EXPECT_EQ(storedFiles(f).last(), top + QStringLiteral("Pics/2019/05/c.jpg"));

    // The three known files below 2019 are now b.jpg, d.jpg and the c.jpg that the import above
    // has just stored.
    result = import(f, top + QStringLiteral("Pics/2019"));
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(result.skipped, 3);

    // A file given from outside the folder is still checked against them all.
    result = importFiles(f.pix, {top + QStringLiteral("Pics/a.jpg")}, top + QStringLiteral("Pics/2019"), 1);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_FALSE(result.stoppedByError());
}

TEST(Import, KnowsTheFilesOfRecordsNamedWithTheirSubFolders)
{
    TempDir dir;
    const QString pics = dir.path() + QStringLiteral("Pics/");
    const QString trip = QStringLiteral("2019/2019-05-01 Trip/");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        dir.write(QStringLiteral("Pics/") + trip + QLatin1String(name));
    // Added once from the top folder: the list keeps the second name as the
    // rest after the folders it shares with the first.
    CommandFixture f({test::row(1, trip + QStringLiteral("a.jpg"), {}, {}, pics),
                      test::row(2, trip + QStringLiteral("b.jpg"), {}, {}, pics)});
    // The second name must be rebuilt in full from its shared part before it is compared; if that
    // went wrong, b.jpg would be added again.
    ImportResult result = import(f, pics);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(storedFiles(f), (QStringList{pics + trip + "a.jpg", pics + trip + "b.jpg", pics + trip + "c.jpg"}));
    // And from a folder below the records' Path, where only names that go on
    // into it are known.
    result = import(f, pics + QStringLiteral("2019"));
    EXPECT_EQ(result.added, 0);
    // The third one is c.jpg, recorded by the import before.
    EXPECT_EQ(result.skipped, 3);
}

TEST(Import, AddsAFileThatCannotBeOpenedForWriting)
{
    CommandFixture f;
    TempDir dir;
    const QString file = dir.write(QStringLiteral("Pics/locked.jpg"), "picture");
    // The immutable flag stops even root from opening the file for writing, which permission bits
    // would not do. The guard is declared after dir and so is destroyed before it, which matters
    // because an immutable file cannot be deleted.
    test::ImmutableFile immutable(file);
    if (!immutable.active())
        GTEST_SKIP() << "this file system refuses the immutable flag";
    EXPECT_EQ(import(f, dir.path() + QStringLiteral("Pics")).added, 1);
    EXPECT_EQ(storedFiles(f), QStringList{file});
}

// Each case spoils the second of three files; the import stops there, keeps
// the first and leaves nothing of the second behind.
TEST(Import, StopsAtAFileItCannotRecordAndKeepsTheOnesBefore)
{
    struct Case {
        const char* what;
        std::function<void(const QString& file)> spoil;  // before the scan
        std::function<void(const QString& file)> remove; // between the scan and the import
    };
    // The date is spoiled before the scan, which lists the file regardless. The other two changes
    // must come after the scan, or the path would not be in the list at all.
    const Case cases[] = {
        {"dated 1975", [](const QString& file) { test::setModified(file, QDateTime(QDate(1975, 6, 1), QTime(12, 0))); }, {}},
        {"removed after the scan", {}, [](const QString& file) { QFile::remove(file); }},
        {"replaced by a folder after the scan", {},
         [](const QString& file) {
             QFile::remove(file);
             QDir().mkpath(file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandFixture f;
        TempDir dir;
        const QString pics = dir.path() + QStringLiteral("Pics/");
        const QString first = dir.write(QStringLiteral("Pics/1.jpg"));
        const QString second = dir.write(QStringLiteral("Pics/2.jpg"));
        dir.write(QStringLiteral("Pics/3.jpg"));
        // An empty std::function tests as false; calling it would throw.
        if (c.spoil)
            c.spoil(second);
        // The scan returns 1.jpg, 2.jpg, 3.jpg in this order, so exactly one file comes before the
        // spoiled one and one after it.
        const QStringList found = ScanFolder(pics, QStringLiteral("*.jpg"), false);
        if (c.remove)
            c.remove(second);

        const ImportResult result = importFiles(f.pix, found, pics, 1);
        // A count of 1 also shows that 3.jpg was not tried after the failure, though nothing is
        // wrong with it.
        EXPECT_EQ(result.added, 1);
        EXPECT_EQ(result.failedFile, second);
        EXPECT_TRUE(result.error.contains(second)) << result.error.toStdString();
        EXPECT_EQ(storedFiles(f), QStringList{first});
        // Back in Browse with one record, the dataset holds no half-made row for the failed file.
        EXPECT_EQ(f.pix.State(), DatasetState::Browse);
        EXPECT_EQ(f.pix.RecordCount(), 1);
    }
}

TEST(Import, StopsAtANameTheRecordCannotHoldExactly)
{
    CommandFixture f;
    TempDir dir;
    const QString pics = dir.path() + QStringLiteral("Pics/");
    const QString first = dir.write(QStringLiteral("Pics/a.jpg"));
    dir.write(QStringLiteral("Pics/z.jpg"));
    // The bytes FF and FE never occur in UTF-8. The name starts with "b" so that it sorts between
    // a.jpg and z.jpg, and the file is created with the system call because a QString could not
    // carry these bytes.
    const QByteArray invalid = QFile::encodeName(pics) + "b\xff\xfe.jpg";
    const int fd = ::open(invalid.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const QStringList found = ScanFolder(pics, QStringLiteral("*.jpg"), false);
    // The scan must list the badly named file and not pass over it, so that the import can report
    // it.
    ASSERT_EQ(found.size(), 3);
    const ImportResult result = importFiles(f.pix, found, pics, 1);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.failedFile, found.at(1));
    EXPECT_EQ(result.error, "The name of " + found.at(1) + " is not valid UTF-8, so the catalogue cannot hold it.");
    EXPECT_EQ(storedFiles(f), QStringList{first});
    EXPECT_EQ(f.pix.RecordCount(), 1);
}

TEST(Import, ACatalogueThatTurnsReadOnlyStopsTheImportWithItsReason)
{
    CommandFixture f;
    TempDir dir;
    const QString pics = dir.path() + QStringLiteral("Pics/");
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
        dir.write(QStringLiteral("Pics/") + QLatin1String(name));
    // The hook runs after each file with the number done so far. At 1 the first row is already
    // stored, so the change to read-only meets the insert of 2.jpg.
    const ImportResult result = import(f, pics, 1, [&](qsizetype done, qsizetype) {
        if (done == 1)
            f.makeReadOnly();
        return ImportProgress::Continue;
    });
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.failedFile, pics + QStringLiteral("2.jpg"));
    // The wording of the reason is left open; it only must not be empty.
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(storedFiles(f), QStringList{pics + QStringLiteral("1.jpg")});
    EXPECT_EQ(f.pix.RecordCount(), 1);
    EXPECT_EQ(f.pix.State(), DatasetState::Browse);
}

TEST(Import, CancelStopsAfterTheCurrentFileAndKeepsWhatWasStored)
{
    CommandFixture f;
    TempDir dir;
    const QString pics = dir.path() + QStringLiteral("Pics/");
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"})
        dir.write(QStringLiteral("Pics/") + QLatin1String(name));
    QStringList heard;
    // Cancel is returned after the second of four files. That file stays stored, and the hook is
    // not called again, so nothing follows "2/4".
    const ImportResult result = import(f, pics, 1, [&](qsizetype done, qsizetype found) {
        heard << QStringLiteral("%1/%2").arg(done).arg(found);
        return done == 2 ? ImportProgress::Cancel : ImportProgress::Continue;
    });
    EXPECT_EQ(heard, (QStringList{"1/4", "2/4"}));
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(storedFiles(f).size(), 2);
}

} // namespace
} // namespace fotarium
