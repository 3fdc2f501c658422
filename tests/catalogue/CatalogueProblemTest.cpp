// What the user is told when the program cannot start with its catalogue.
#include "CatalogueTesting.h"
#include "support/ImmutableFile.h"

#include "catalogue/CatalogueProblem.h"
#include "catalogue/SqliteError.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <sys/stat.h>

namespace fotarium::test {
namespace {

// A database made by hand, in the journal mode SQLite starts with.
QString database(const TempDir& dir, const char* sql)
{
    // The name is joined on without a separator, so dir.path() has to end in a slash.
    const QString fileName = dir.path() + QStringLiteral("Fotarium.db");
    sqlite3* db = nullptr;
    sqlite3_open(fileName.toUtf8().constData(), &db);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. A
    // failed statement marks the test as failed and prints the SQL, but the file name is still
    // returned.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
    return fileName;
}

constexpr const char* FullSchema =
    "CREATE TABLE MyPics (Ref INTEGER PRIMARY KEY, ID INTEGER, Name TEXT, Path TEXT, Tag TEXT, DateTime TEXT, Size REAL)";

// Each case puts something different at the catalogue's path and compares the whole message, not a
// part of it. The message is built from the path, then the cause or, where no cause is found, the
// error passed in, then the set-up command for the missing file alone.
TEST(CatalogueProblem, NamesTheCauseAndTheSetUpCommandOnlyForAMissingFile)
{
    struct Case {
        const char* what;
        std::function<QString(const TempDir& dir)> make; // the catalogue's file name
        const char* cause;                                // empty: the error met is shown
        bool setUp = false;
    };
    // Where a folder is wanted, a file is written inside it and chopped(7) cuts the seven
    // characters of "/inside" off the returned path. The table with missing columns is spelled
    // mypics, ref and NAME on purpose: names match in any case, so Ref and Name do not count as
    // lacking and just ID, Path, DateTime and Size are listed.
    const Case cases[] = {
        {"missing", [](const TempDir& dir) { return dir.path() + QStringLiteral("Data/Fotarium.db"); },
         "It does not exist.", true},
        {"a folder", [](const TempDir& dir) { return dir.write(QStringLiteral("Fotarium.db/inside")).chopped(7); },
         "It is a folder, not a file."},
        {"a fifo",
         [](const TempDir& dir) {
             const QString fileName = dir.path() + QStringLiteral("Fotarium.db");
             // Opening a fifo for reading normally waits for a writer, and none ever comes here,
             // so the diagnosis has to tell the kind of file without a blocking open.
             mkfifo(QFile::encodeName(fileName).constData(), 0644);
             return fileName;
         },
         "It is a fifo, not a file."},
        {"empty", [](const TempDir& dir) { return dir.write(QStringLiteral("Fotarium.db")); },
         "It is an empty file, not a catalogue."},
        {"not SQLite", [](const TempDir& dir) { return dir.write(QStringLiteral("Fotarium.db"), QByteArray(4096, 'x')); },
         "It is not an SQLite database."},
        {"no MyPics", [](const TempDir& dir) { return database(dir, "CREATE TABLE Other (x)"); },
         "It holds no table MyPics."},
        {"MyPics without the needed columns",
         [](const TempDir& dir) { return database(dir, "CREATE TABLE mypics (ref INTEGER, NAME TEXT, Tag TEXT)"); },
         "Its table MyPics lacks the columns ID, Path, DateTime, Size."},
        {"usable", [](const TempDir& dir) { return database(dir, FullSchema); }, ""},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that neither a Fotarium.db nor a Data folder is left from
        // the case before.
        TempDir dir;
        const QString fileName = c.make(dir);
        const QString message = catalogueStartError(fileName, QStringLiteral("the error met"), QStringLiteral("/opt/fotarium-setup"));
        // The two-argument arg() fills both places in one pass, so a percent sign in the file name
        // could not be taken for a place marker.
        QString expected = QStringLiteral("Fotarium cannot open its catalogue %1:\n%2")
                               .arg(fileName, *c.cause ? QString::fromUtf8(c.cause) : QStringLiteral("the error met"));
        if (c.setUp)
            expected += QStringLiteral("\n\nMake the empty catalogue with:\n/opt/fotarium-setup");
        EXPECT_EQ(message, expected) << c.what;
        EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("Data"))) << c.what; // nothing made
    }
}

TEST(CatalogueProblem, ALockedCatalogueIsNamedAsLocked)
{
    TempDir dir;
    const QString fileName = database(dir, FullSchema);
    sqlite3* other = nullptr;
    sqlite3_open(fileName.toUtf8().constData(), &other);
    // The database was made with a rollback journal, where an exclusive transaction shuts out
    // readers as well as writers. In WAL mode readers would still get in, and the opening below
    // would not fail this way.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(diagnoseCatalogue(fileName).cause,
              QStringLiteral("Another program holds it locked; close that program and start again."));
    EXPECT_THROW(Database db(fileName), SqliteError); // the start does fail on it
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // With the lock gone the same file has no cause to report, which shows that the lock alone was
    // the trouble.
    EXPECT_EQ(diagnoseCatalogue(fileName).cause, QString());
}

TEST(CatalogueProblem, AFolderThatMayNotBeWrittenIsNamed)
{
    TempDir dir;
    const QString folder = dir.path() + QStringLiteral("Data");
    QDir().mkpath(folder);
    TempCatalogue made;
    const QString fileName = folder + QStringLiteral("/Fotarium.db");
    // The copy has to be made before the folder becomes immutable, since no file can be added to
    // it afterwards.
    ASSERT_TRUE(QFile::copy(made.fileName(), fileName));
    // Declared after dir, so it is destroyed first and the folder can be changed again by the time
    // dir removes it.
    ImmutableFile guard(folder);
    if (!guard.active())
        GTEST_SKIP() << "this file system cannot make a folder immutable (chattr +i)";
    EXPECT_EQ(diagnoseCatalogue(fileName).cause,
              QStringLiteral("Its folder %1 may not be written, and SQLite keeps its journal files there.").arg(folder));
}

} // namespace
} // namespace fotarium::test
