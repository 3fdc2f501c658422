// The sort key: a stable sort over the query's order, text by the locale's
// collation, numbers and times by value, nulls first.
#include "CatalogueTesting.h"

#include "catalogue/ListQueries.h"

#include <gtest/gtest.h>

namespace fotarium::test {
namespace {

// Text sorts by the collation of the user's locale; in the C locale that is
// the order of code points, so these tests use a real one.
class DatasetSort : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(DatasetSort, OrdersByTheKeyAndKeepsTheQuerysOrderAmongEqualKeys)
{
    // All-records order is DateTime, Name, Ref: the fixture's Refs in that order
    // would be 6, 5, 4, 3, 2, 1.
    CatalogueFixture f({
        {.Ref = 1, .Name = QStringLiteral("bb"), .Path = QStringLiteral("/x/"), .DateTime = QStringLiteral("2014-07-12 00:00:02.000"), .Size = 10},
        {.Ref = 2, .Name = QStringLiteral("a"), .Path = QStringLiteral("/y/"), .DateTime = QStringLiteral("2014-07-12"), .Size = 9.5},
        {.Ref = 3, .Name = QStringLiteral("c"), .Path = QStringLiteral("/x/"), .DateTime = QStringLiteral("2014-07-11 23:59:59.999"), .Size = 100},
        {.Ref = 4, .Name = QStringLiteral("B"), .Path = QStringLiteral("/y/"), .DateTime = QStringLiteral("2014-07-11 12:00:00.000")},
        {.Ref = 5, .Name = QStringLiteral("a"), .Path = QStringLiteral("/x/"), .DateTime = QStringLiteral("2014-07-10")},
        {.Ref = 6, .Path = QStringLiteral("/x/"), .DateTime = QStringLiteral("2014-01-01"), .Size = 9.5},
    });
    f.open(ListQuery::AllRecords, QStringLiteral("Ref"));
    f.pix.Locate(3);
    const struct {
        const char* key;
        std::vector<qint64> refs;
    } cases[] = {
        {"Name", {6, 5, 2, 4, 1, 3}}, // null first; "a" < "B" < "bb" by collation, not by code
        {"name;ref", {6, 2, 5, 4, 1, 3}},
        {"Path;Name", {6, 5, 1, 3, 2, 4}},
        {"Size", {5, 4, 6, 2, 1, 3}}, // nulls, then 9.5 < 10 < 100 by value; ties in the query's order
        {"DateTime", {6, 5, 4, 3, 2, 1}}, // midnight, stored as the date alone, before 00:00:02
        {"", {6, 5, 4, 3, 2, 1}},         // the query's own order
        {"Tag;Size", {5, 4, 6, 2, 1, 3}},
    };
    for (const auto& c : cases) {
        f.pix.SetIndexFieldNames(QLatin1String(c.key));
        EXPECT_EQ(listedRefs(f.pix), c.refs) << c.key;
        EXPECT_EQ(f.pix.field(Field::Ref).AsInteger(), 3) << c.key << ": the same record stays current";
    }
    EXPECT_THROW(f.pix.SetIndexFieldNames(QStringLiteral("Name;Width")), Error);
    EXPECT_EQ(f.pix.IndexFieldNames(), QStringLiteral("Tag;Size"));
}

// The list of all records is read as the table stores it and put in its
// query's order by the dataset, unless a value would order otherwise in
// SQLite: either way the order is SQLite's own.
TEST_F(DatasetSort, ListsAllRecordsInTheOrderSqliteGivesTheirQuery)
{
    // Stored out of their order: the same moment in each stored form, texts
    // that begin others, bytes above ASCII, and ties on DateTime and Name.
    const std::vector<FixtureRow> rows = {
        {.Ref = 9, .Name = QStringLiteral("a"), .DateTime = QStringLiteral("2014-07-12 00:00:00.000")},
        {.Ref = 3, .Name = QStringLiteral("a"), .DateTime = QStringLiteral("2014-07-12")},
        {.Ref = 7, .Name = QStringLiteral("a"), .DateTime = QStringLiteral("2014-07-12 00:00:00")},
        {.Ref = 1, .Name = QStringLiteral("\u00e9"), .DateTime = QStringLiteral("2014-07-12 09:00:00")},
        {.Ref = 4, .Name = QStringLiteral("z"), .DateTime = QStringLiteral("2014-07-12 09:00:00")},
        {.Ref = 2, .Name = QStringLiteral("z"), .DateTime = QStringLiteral("2014-07-12 09:00:00")},
        {.Ref = 8, .Name = QStringLiteral("ab"), .DateTime = QStringLiteral("2014-07-12 09:00:00.000")},
        {.Ref = 5, .Name = QStringLiteral("A"), .DateTime = QStringLiteral("2014-07-12 09:00:00.000")},
        {.Ref = 6, .DateTime = QStringLiteral("2014-07-12 08:59:59.999")},
        {.Ref = 10, .Name = QStringLiteral("b")},
        {.Ref = 11, .Name = QStringLiteral("a")},
        {.Ref = 12, .Name = QStringLiteral("a"), .DateTime = QStringLiteral("2014-07-11 23:59:59.999")},
    };
    const struct {
        const char* name;
        const char* change; // run on the catalogue before the list is read
    } cases[] = {
        {"every value in its stored form", nullptr},
        {"a DateTime in no stored form", "UPDATE MyPics SET DateTime = '12/07/2014' WHERE Ref = 4"},
        {"a Name stored as bytes", "UPDATE MyPics SET Name = x'61' WHERE Ref = 3"},
        {"a DateTime stored as a number", "UPDATE MyPics SET DateTime = CAST(5 AS BLOB) WHERE Ref = 8"},
    };
    for (const auto& c : cases) {
        CatalogueFixture f(rows);
        if (c.change)
            f.db.exec(QString::fromLatin1(c.change));
        f.open(ListQuery::AllRecords, QString());
        std::vector<qint64> expected;
        for (const QString& ref : queryColumn(f.catalogue.fileName(), QStringLiteral("SELECT Ref FROM MyPics ORDER BY DateTime, Name, Ref")))
            expected.push_back(ref.toLongLong());
        EXPECT_EQ(listedRefs(f.pix), expected) << c.name;
    }
}

TEST_F(DatasetSort, TheSortKeyStaysWhenTheQueryIsReplaced)
{
    CatalogueFixture f({{.Ref = 1, .Name = QStringLiteral("b"), .Tag = QStringLiteral("y")},
                        {.Ref = 2, .Name = QStringLiteral("a"), .Tag = QStringLiteral("y")}});
    f.open(ListQuery::AllRecords, QStringLiteral("Name"));
    f.pix.SetSql(ListQuery::Tagged);
    f.pix.Open();
    EXPECT_EQ(listedRefs(f.pix), (std::vector<qint64>{2, 1}));
}

// An import while the grids are frozen brings many names the ranks have not
// seen: placed among the ranked ones, the list must stand as if sorted anew.
TEST_F(DatasetSort, NewNamesPostedWhileFrozenTakeThePlacesOfAFreshSort)
{
    const auto name = [](int i) {
        static const char* const stems[] = {"IMG_%1.JPG", "img_%1 b.jpg", "Ёлка %1.jpg", "éclair %1.jpg", "東京 %1.jpg",
                                            "PXL_2024%1.jpg", "Zebra-%1.png", "αθηνα %1.jpg"};
        return QString::fromUtf8(stems[i % 8]).arg(i * 7919 % 100000);
    };
    std::vector<FixtureRow> rows;
    for (int i = 0; i < 3000; ++i)
        rows.push_back({.Ref = i + 1, .Name = name(2 * i), .Path = QStringLiteral("/p/"), .DateTime = QStringLiteral("2014-07-12")});
    CatalogueFixture f(rows);
    f.open(ListQuery::AllRecords, QStringLiteral("Name"));
    {
        FrozenControls frozen(f.pix);
        for (int i = 0; i < 3000; ++i) {
            f.pix.Append();
            f.pix.field(Field::Ref).SetAsInteger(5000 + i);
            f.pix.field(Field::Name).SetAsString(name(2 * i + 1));
            f.pix.field(Field::DateTime).SetAsString(QStringLiteral("2014-07-12"));
            f.pix.Post();
        }
    }
    Database again(f.catalogue.fileName());
    Dataset fresh(again);
    fresh.SetSql(ListQuery::AllRecords);
    fresh.SetIndexFieldNames(QStringLiteral("Name"));
    fresh.Open();
    EXPECT_EQ(listedRefs(f.pix), listedRefs(fresh));
}

} // namespace
} // namespace fotarium::test
