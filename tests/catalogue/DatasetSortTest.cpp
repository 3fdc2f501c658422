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

TEST_F(DatasetSort, TheSortKeyStaysWhenTheQueryIsReplaced)
{
    CatalogueFixture f({{.Ref = 1, .Name = QStringLiteral("b"), .Tag = QStringLiteral("y")},
                        {.Ref = 2, .Name = QStringLiteral("a"), .Tag = QStringLiteral("y")}});
    f.open(ListQuery::AllRecords, QStringLiteral("Name"));
    f.pix.SetSql(ListQuery::Tagged);
    f.pix.Open();
    EXPECT_EQ(listedRefs(f.pix), (std::vector<qint64>{2, 1}));
}

} // namespace
} // namespace fotarium::test
