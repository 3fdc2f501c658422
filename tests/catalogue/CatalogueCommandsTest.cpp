// Key assignment, FindMaxRef, the counts and the two lists.
#include "CatalogueTesting.h"

#include "catalogue/CatalogueCommands.h"
#include "catalogue/ListQueries.h"

#include <gtest/gtest.h>

namespace fotarium::test {
namespace {

// The start-up path as far as the catalogue goes, with the key assignment installed.
qint64 startUp(Dataset& pix, qint64& maxRef)
{
    // The highest key is taken once the list is open and before the handler is installed. The
    // handler keeps a reference to the caller's maxRef, not a copy, so that variable must live as
    // long as records are posted.
    pix.SetSql(ListQuery::AllRecords);
    pix.SetIndexFieldNames(QStringLiteral("Name"));
    pix.Open();
    maxRef = FindMaxRef(pix);
    pix.BeforePost = [&maxRef](Dataset& d) { assignKey(d, maxRef); };
    return maxRef;
}

qint64 addRecord(Dataset& pix, const QString& name)
{
    pix.Append();
    pix.field(Field::Name).SetAsString(name);
    pix.Post();
    // The key exists only after Post(), which runs the BeforePost handler. The new record is still
    // the current one, so its Ref can be read here.
    return pix.field(Field::Ref).AsInteger();
}

TEST(Keys, NextKeyFollowsTheHighestInUseAndFreedKeysAreNotReused)
{
    // By name the order is 7, 2, 1. Neither the last record's Ref, 1, nor the number of records,
    // 3, equals the highest key, so only a real search for the maximum gives 7.
    TempCatalogue catalogue({{.Ref = 7, .Name = QStringLiteral("a")}, {.Ref = 1, .Name = QStringLiteral("z")}, {.Ref = 2, .Name = QStringLiteral("m")}});
    {
        Database db(catalogue.fileName());
        Dataset pix(db);
        qint64 maxRef = 0;
        EXPECT_EQ(startUp(pix, maxRef), 7);
        // Finding the highest key must leave the list sorted by name, as it was before.
        EXPECT_EQ(pix.IndexFieldNames(), QStringLiteral("Name"));
        EXPECT_EQ(addRecord(pix, QStringLiteral("new")), 8);
        // Deleting 8 does not lower the counter in memory, so the next record gets 9.
        pix.Delete();
        EXPECT_EQ(addRecord(pix, QStringLiteral("newer")), 9);
        pix.Locate(9);
        pix.Delete();
    }
    // The counter is not stored. After a restart it is worked out again from the records left, so
    // 8 is given out a second time: freed keys stay unused only within one run.
    Database db(catalogue.fileName()); // a restart with 1, 2 and 7 left
    Dataset pix(db);
    qint64 maxRef = 0;
    EXPECT_EQ(startUp(pix, maxRef), 7);
    EXPECT_EQ(addRecord(pix, QStringLiteral("again")), 8);
}

TEST(Keys, AnEmptyCatalogueStartsAtOne)
{
    TempCatalogue catalogue;
    Database db(catalogue.fileName());
    Dataset pix(db);
    // Starts at -1 so that the 0 expected below can only come from the search.
    qint64 maxRef = -1;
    EXPECT_EQ(startUp(pix, maxRef), 0);
    const RecordCounts counts = countRecords(pix);
    EXPECT_EQ(counts.tagged, 0);
    EXPECT_EQ(counts.records, 0);
    EXPECT_EQ(addRecord(pix, QStringLiteral("first")), 1);
}

TEST(Keys, ANewKeyBeyondThe32BitRangeIsRefusedNotStored)
{
    struct Case {
        const char* what;
        qint64 highest; // the highest Ref in the catalogue
        qint64 id;      // LastRef + 1 of the run
        const char* error;
    };
    // Highest key 2147483646 gives 2147483647, the largest 32-bit value, and is stored. One higher
    // gives 2147483648 and must be refused. In the third case Ref would be 6 and fits, so ID alone
    // causes the error.
    const Case cases[] = {
        {"the last key that fits", 2147483646, 1, nullptr},
        {"Ref one beyond", 2147483647, 1,
         "Cannot give field 'Ref' the value 2147483648: it holds whole numbers from -2147483648 to 2147483647."},
        {"ID one beyond", 5, 2147483648,
         "Cannot give field 'ID' the value 2147483648: it holds whole numbers from -2147483648 to 2147483647."},
    };
    for (const Case& c : cases) {
        TempCatalogue catalogue({{.Ref = c.highest, .Name = QStringLiteral("a")}});
        Database db(catalogue.fileName());
        Dataset pix(db);
        qint64 maxRef = 0;
        startUp(pix, maxRef);
        try {
            pix.Append();
            pix.field(Field::ID).SetAsInteger(c.id);
            pix.field(Field::Name).SetAsString(QStringLiteral("new"));
            pix.Post();
            EXPECT_EQ(c.error, nullptr) << c.what << ": stored";
            EXPECT_EQ(maxRef, c.highest + 1) << c.what;
        } catch (const Error& error) {
            ASSERT_NE(c.error, nullptr) << c.what << ": " << error.message().toStdString();
            EXPECT_EQ(error.message(), QString::fromUtf8(c.error)) << c.what;
            // A refused record must not use up a key: the counter stays at the highest one stored.
            EXPECT_EQ(maxRef, c.highest) << c.what;
            // Drops the unfinished record, so that only the original one is counted below.
            pix.Cancel();
        }
        EXPECT_EQ(queryColumn(catalogue.fileName(), QStringLiteral("SELECT count(*) FROM MyPics")),
                  QStringList{c.error ? "1" : "2"})
            << c.what;
        // 2147483648 cut to 32 bits would turn into -2147483648, so a negative key would reveal a
        // value stored without the range check.
        EXPECT_EQ(queryColumn(catalogue.fileName(), QStringLiteral("SELECT count(*) FROM MyPics WHERE Ref < 0 OR ID < 0")),
                  QStringList{"0"})
            << c.what;
    }
}

TEST(Keys, LastRefIsTheLastByNameAndAmongEqualNamesTheLargerRef)
{
    // In the shared name case the list order is 12, 9, 3, because 9 has the earlier date. Taking
    // the last listed record would give 3, but the larger Ref of the two, 9, is wanted. 12 is the
    // highest key overall and does not count, as its name sorts first.
    const struct {
        const char* what;
        std::vector<FixtureRow> rows;
        qint64 lastRef;
    } cases[] = {
        {"empty", {}, 0},
        {"one last name", {{.Ref = 9, .Name = QStringLiteral("a")}, {.Ref = 4, .Name = QStringLiteral("b")}}, 4},
        // The list gives equal names in DateTime order: the larger Ref comes first.
        {"two records share the last name",
         {{.Ref = 3, .Name = QStringLiteral("z.jpg"), .DateTime = QStringLiteral("2020-01-01")},
          {.Ref = 9, .Name = QStringLiteral("z.jpg"), .DateTime = QStringLiteral("2001-01-01")},
          {.Ref = 12, .Name = QStringLiteral("a.jpg")}},
         9},
    };
    for (const auto& c : cases) {
        TempCatalogue catalogue(c.rows);
        Database db(catalogue.fileName());
        Dataset pix(db);
        qint64 maxRef = 0;
        startUp(pix, maxRef);
        EXPECT_EQ(lastRefByName(pix), c.lastRef) << c.what;
    }
}

TEST(Counts, OnlyALowerCaseYIsTaggedAndTheWalkEndsOnTheLastRecord)
{
    // Only Refs 1 and 5 hold exactly "y". A capital Y, a missing tag and a "y" followed by a blank
    // do not count, which gives 2 tagged of 5.
    CatalogueFixture f({{.Ref = 1, .Name = QStringLiteral("a"), .Tag = QStringLiteral("y")},
                        {.Ref = 2, .Name = QStringLiteral("b"), .Tag = QStringLiteral("Y")},
                        {.Ref = 3, .Name = QStringLiteral("c")},
                        {.Ref = 4, .Name = QStringLiteral("d"), .Tag = QStringLiteral("y ")},
                        {.Ref = 5, .Name = QStringLiteral("e"), .Tag = QStringLiteral("y")}});
    f.pix.SetIndexFieldNames(QStringLiteral("Name"));
    openList(f.pix, ListQuery::AllRecords);
    RecordingListener heard;
    // Added after the list is opened, so only events from the count itself are heard.
    f.pix.addListener(&heard);
    RecordCounts counts = countRecords(f.pix);
    EXPECT_EQ(counts.tagged, 2);
    EXPECT_EQ(counts.records, 5);
    EXPECT_EQ(f.pix.field(Field::Ref).AsInteger(), 5);
    EXPECT_TRUE(f.pix.Eof());
    // Positions count from 0, so the fifth record, Ref 5, is reported as 4.
    EXPECT_EQ(heard.events, QStringList{"current 4"}); // nothing during the walk, one at the release
    // The listener is declared after the fixture and destroyed before it, so it has to be taken
    // off while both still exist.
    f.pix.removeListener(&heard);

    // The Tagged list must follow the same exact rule as the count, so both numbers are 2 here.
    openList(f.pix, ListQuery::Tagged);
    EXPECT_EQ(listedRefs(f.pix), (std::vector<qint64>{1, 5}));
    counts = countRecords(f.pix);
    EXPECT_EQ(counts.tagged, 2);
    EXPECT_EQ(counts.records, 2);
}

} // namespace
} // namespace fotarium::test
