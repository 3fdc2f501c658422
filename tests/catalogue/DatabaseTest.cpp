// Opening the catalogue, and changes to a catalogue that cannot take them.
#include "CatalogueTesting.h"
#include "support/ImmutableFile.h"

#include "catalogue/ListQueries.h"
#include "catalogue/SqliteError.h"
#include "catalogue/Statement.h"
#include "catalogue/Transaction.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

namespace fotarium::test {
namespace {

using ::testing::HasSubstr;

QString pragma(Database& db, const QString& name)
{
    Statement& query = db.cached(QStringLiteral("PRAGMA ") + name);
    // The statement is cached and outlives this call. Without the reset it would stay in the
    // middle of its result, which can hold a read transaction open and get in the way of the next
    // use.
    StatementReset resetAfter(query);
    return query.step() ? query.textAt(0) : QString();
}

TEST(Database, RefusesAFileThatIsNoCatalogueAndNamesIt)
{
    TempDir dir;
    // The codes differ by how far the opening gets. A file of 4096 x's has no SQLite header, hence
    // SQLITE_NOTADB. A file of no bytes is a valid database without tables, so it fails later,
    // with the plain SQLITE_ERROR of a query on a missing table.
    const struct {
        const char* name;
        QString fileName;
        int code;
    } cases[] = {
        {"missing", dir.path() + QStringLiteral("missing.db"), SQLITE_CANTOPEN},
        {"not SQLite", dir.write(QStringLiteral("text.db"), QByteArray(4096, 'x')), SQLITE_NOTADB},
        {"no MyPics", dir.write(QStringLiteral("empty.db")), SQLITE_ERROR},
        {"a folder", dir.write(QStringLiteral("folder.db/inside")).chopped(7), SQLITE_CANTOPEN},
    };
    for (const auto& c : cases) {
        try {
            Database db(c.fileName);
            ADD_FAILURE() << c.name << " opened";
        } catch (const SqliteError& e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr(c.fileName.toStdString())) << c.name;
            EXPECT_EQ(e.code(), c.code) << c.name << ": " << e.what();
        }
    }
    // A plain sqlite3_open() would have created the file; a refused opening must not leave one
    // behind.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("missing.db")));
}

TEST(Database, SetsSynchronousNormalAndLeavesTheJournalModeAlone)
{
    TempCatalogue wal;
    Database walDb(wal.fileName());
    // SQLite reports the level as a number: 1 is NORMAL, 2 is FULL.
    EXPECT_EQ(pragma(walDb, QStringLiteral("synchronous")), QStringLiteral("1"));
    EXPECT_EQ(pragma(walDb, QStringLiteral("journal_mode")), QStringLiteral("wal"));

    // A catalogue made some other way keeps its rollback journal.
    TempDir dir;
    // Made with the bare SQLite calls, so that nothing switches the journal mode before Database
    // opens it.
    const QString fileName = dir.path() + QStringLiteral("other.db");
    sqlite3* raw = nullptr;
    sqlite3_open(fileName.toUtf8().constData(), &raw);
    sqlite3_exec(raw, "CREATE TABLE MyPics (Ref INTEGER, ID INTEGER, Name TEXT, Path TEXT, Tag TEXT, DateTime TEXT, Size REAL)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    Database other(fileName);
    // "delete" is SQLite's name for its default rollback journal, which is deleted at the end of
    // each transaction.
    EXPECT_EQ(pragma(other, QStringLiteral("journal_mode")), QStringLiteral("delete"));
}

// A transaction's changes land together or not at all; a durable commit
// flushes that once, and the connection is back to its NORMAL setting after.
TEST(Transaction, CommitsOrRollsBackAndRestoresTheSetting)
{
    // Deleting Ref 1 leaves {"2"} when committed and {"1", "2"} when dropped. The dropped case
    // never calls commit() and relies on the destructor to roll back.
    const struct {
        const char* name;
        Transaction::Durability durability;
        bool commit;
        QStringList refsAfter;
    } cases[] = {
        {"committed", Transaction::Durability::Full, true, {"2"}},
        {"dropped", Transaction::Durability::Full, false, {"1", "2"}},
        {"committed, normal", Transaction::Durability::Normal, true, {"2"}},
    };
    for (const auto& c : cases) {
        TempCatalogue catalogue({{.Ref = 1}, {.Ref = 2}});
        Database db(catalogue.fileName());
        {
            // The inner block ends the transaction before the checks, so they see the state after
            // its destructor has run.
            Transaction transaction(db, c.durability);
            db.exec(QStringLiteral("DELETE FROM MyPics WHERE Ref = 1"));
            if (c.commit)
                transaction.commit();
        }
        EXPECT_EQ(queryColumn(catalogue.fileName(), QStringLiteral("SELECT Ref FROM MyPics ORDER BY Ref")), c.refsAfter)
            << c.name;
        // A setting left at FULL would read 2. SQLite does not let this level change inside a
        // transaction, so it can be put back only after the transaction has ended.
        EXPECT_EQ(pragma(db, QStringLiteral("synchronous")), QStringLiteral("1")) << c.name;
    }
}

// The write lock is taken at the start: a catalogue that another program is
// writing refuses the transaction before anything is done.
TEST(Transaction, ALockedCatalogueRefusesTheStart)
{
    TempCatalogue catalogue(std::vector<FixtureRow>{{.Ref = 1}});
    Database db(catalogue.fileName());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(catalogue.fileName().toUtf8().constData(), &other), SQLITE_OK);
    // The catalogue is in WAL mode, where this lock stops other writers but not readers. The
    // refusal therefore comes from the transaction asking for the write lock at its start.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        Transaction transaction(db, Transaction::Durability::Full);
        ADD_FAILURE() << "began";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.code(), SQLITE_BUSY) << e.what();
    }
    // Closing the connection rolls back its open transaction and so releases the lock.
    sqlite3_close(other);
    // Full durability was asked for, but a start that failed must not leave the connection at that
    // level.
    EXPECT_EQ(pragma(db, QStringLiteral("synchronous")), QStringLiteral("1"));
}

// A change that the catalogue refuses fails with SQLite's reason, writes
// nothing, and leaves the record in its state, ready to be posted again.
class RefusedChange : public ::testing::Test {
protected:
    static std::vector<FixtureRow> rows()
    {
        return {{.Ref = 1, .Name = QStringLiteral("a.jpg")}, {.Ref = 2, .Name = QStringLiteral("b.jpg")}};
    }

    // Tries an edit, an append and a delete, and expects each to fail with the given code and with
    // reason in its text. The dataset must be open on the records of rows(), sorted by Ref,
    // because the counts and the final list are written for those two. The file must stay
    // readable, as it is queried before and after.
    void expectRefused(Dataset& pix, const QString& fileName, int code, const char* reason)
    {
        // Joining a NULL with || gives NULL, so without ifnull an untagged row would read as
        // nothing and a change to its name could go unnoticed.
        const QStringList before = queryColumn(fileName, QStringLiteral("SELECT Ref || ':' || Name || ':' || ifnull(Tag, '') FROM MyPics ORDER BY Ref"));
        const struct {
            const char* name;
            std::function<void()> change;
            DatasetState stateAfter;
        } cases[] = {
            {"edit", [&] { pix.Edit(); pix.field(Field::Tag).SetAsString(QStringLiteral("y")); pix.Post(); }, DatasetState::Edit},
            {"append", [&] { pix.Append(); pix.field(Field::Ref).SetAsInteger(3); pix.Post(); }, DatasetState::Insert},
            {"delete", [&] { pix.Delete(); }, DatasetState::Browse},
        };
        for (const auto& c : cases) {
            // Each case starts on Ref 1 in browse state: this call sets the position, and Cancel()
            // at the end of the round drops what the refused change left pending.
            pix.First();
            try {
                c.change();
                ADD_FAILURE() << c.name << " succeeded";
            } catch (const SqliteError& e) {
                EXPECT_EQ(e.code(), code) << c.name;
                EXPECT_THAT(e.what(), HasSubstr(reason)) << c.name;
                EXPECT_THAT(e.message().toStdString(), HasSubstr(fileName.toStdString())) << c.name;
            }
            EXPECT_EQ(pix.State(), c.stateAfter) << c.name;
            // The refused new record stays in the list until it is cancelled, so an append counts
            // 2 + 1 = 3. A refused delete keeps its record, so the count stays 2.
            EXPECT_EQ(pix.RecordCount(), c.stateAfter == DatasetState::Insert ? 3 : 2) << c.name;
            pix.Cancel();
        }
        EXPECT_EQ(queryColumn(fileName, QStringLiteral("SELECT Ref || ':' || Name || ':' || ifnull(Tag, '') FROM MyPics ORDER BY Ref")), before);
        EXPECT_EQ(listedRefs(pix), (std::vector<qint64>{1, 2}));
    }
};

TEST_F(RefusedChange, ReadOnlyCatalogue)
{
    // The connection is what forbids writing here; the file itself is an ordinary one.
    CatalogueFixture f(rows(), Database::OpenMode::ReadOnly);
    f.open(ListQuery::AllRecords, QStringLiteral("Ref"));
    expectRefused(f.pix, f.catalogue.fileName(), SQLITE_READONLY, "readonly");
}

// Root ignores permission bits, so the file is made immutable instead; the
// flag is cleared however the test ends, so that the folder can go.
TEST_F(RefusedChange, WriteProtectedCatalogueFile)
{
    TempCatalogue catalogue(rows());
    // Set after the catalogue has been filled and before it is opened. SQLite falls back to
    // reading when it may not write the file, so the opening succeeds and the first change is what
    // fails.
    test::ImmutableFile immutable(catalogue.fileName());
    if (!immutable.active())
        GTEST_SKIP() << "this file system cannot make a file immutable (chattr +i)";
    Database db(catalogue.fileName());
    Dataset pix(db);
    pix.SetSql(ListQuery::AllRecords);
    pix.SetIndexFieldNames(QStringLiteral("Ref"));
    pix.Open();
    expectRefused(pix, catalogue.fileName(), SQLITE_READONLY, "readonly");
}

TEST_F(RefusedChange, CatalogueLockedByAnotherConnection)
{
    CatalogueFixture f(rows());
    f.open(ListQuery::AllRecords, QStringLiteral("Ref"));
    sqlite3* other = nullptr;
    sqlite3_open(f.catalogue.fileName().toUtf8().constData(), &other);
    // Taken after the list was read. In WAL mode others can still read, which is why
    // expectRefused() can query the file while the lock is held.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    expectRefused(f.pix, f.catalogue.fileName(), SQLITE_BUSY, "locked");

    // Once the other connection lets go, the same record posts.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The refused delete was tried on the first row and kept it, so the current record is still
    // Ref 1, the one queried below.
    f.pix.Edit();
    f.pix.field(Field::Tag).SetAsString(QStringLiteral("y"));
    f.pix.Post();
    EXPECT_EQ(queryColumn(f.catalogue.fileName(), QStringLiteral("SELECT Tag FROM MyPics WHERE Ref = 1")), QStringList{QStringLiteral("y")});
}

} // namespace
} // namespace fotarium::test
