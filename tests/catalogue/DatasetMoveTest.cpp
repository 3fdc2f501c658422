// Moves through the list, with BOF and EOF after every step, and Delete's
// positioning, as tables of operation sequences.
#include "CatalogueTesting.h"

#include "catalogue/ListQueries.h"

#include <gtest/gtest.h>

namespace fotarium::test {
namespace {

// One row of a table: op is run first, then the other four values are compared with the dataset.
// recNo counts from 1 while the argument of moveTo counts from 0, so "moveTo 2" on three records
// expects recNo 3. With no current record both ref and recNo are 0.
struct Step {
    const char* op; // "Open", "First", "Last", "Next", "Prior", "Delete", "moveTo N", "Locate N"
    qint64 ref;     // the current record's Ref afterwards; 0 for none
    int recNo;
    bool bof;
    bool eof;
};

struct Sequence {
    const char* name;
    std::vector<qint64> refs; // the catalogue
    std::vector<Step> steps;
};

// Splits the step at its space and calls the method named by the first word. Only moveTo and
// Locate read words[1], so a step with one of these must carry a number. The result of Locate is
// dropped here: a miss shows in the table as an unchanged position. FAIL returns from this
// function alone, so the caller still makes its checks for that step and goes on.
void apply(Dataset& pix, const QString& op)
{
    const QStringList words = op.split(QLatin1Char(' '));
    const QString& verb = words[0];
    if (verb == QLatin1String("Open"))
        pix.Open();
    else if (verb == QLatin1String("First"))
        pix.First();
    else if (verb == QLatin1String("Last"))
        pix.Last();
    else if (verb == QLatin1String("Next"))
        pix.Next();
    else if (verb == QLatin1String("Prior"))
        pix.Prior();
    else if (verb == QLatin1String("Delete"))
        pix.Delete();
    else if (verb == QLatin1String("moveTo"))
        pix.moveTo(words[1].toInt());
    else if (verb == QLatin1String("Locate"))
        pix.Locate(words[1].toLongLong());
    else
        FAIL() << "unknown step " << op.toStdString();
}

TEST(DatasetMoves, BofEofAndPositionAfterEveryStep)
{
    // Arriving at an outer record with Next or Prior does not set the flag; only a further step
    // that finds nowhere to go does. In "walk both ways" the second Next reaches Ref 3 with eof
    // false, and the third stays there and sets it. First and Last set their flag at once. A
    // moveTo to the row already current keeps the flags, and a Locate or moveTo that finds no
    // record changes nothing. After Delete the following record takes the place, so deleting Ref 2
    // of 1, 2, 3 leaves Ref 3 at recNo 2.
    const Sequence sequences[] = {
        {"empty list", {},
         {{"Open", 0, 0, true, true}, {"Next", 0, 0, true, true}, {"Prior", 0, 0, true, true},
          {"Last", 0, 0, true, true}, {"First", 0, 0, true, true}}},
        {"one record", {5},
         {{"Open", 5, 1, true, false}, {"Next", 5, 1, false, true}, {"Next", 5, 1, false, true},
          {"Prior", 5, 1, true, false}, {"Last", 5, 1, false, true}, {"First", 5, 1, true, false}}},
        {"walk both ways", {1, 2, 3},
         {{"Open", 1, 1, true, false}, {"Prior", 1, 1, true, false}, {"Next", 2, 2, false, false},
          {"Next", 3, 3, false, false}, {"Next", 3, 3, false, true}, {"Next", 3, 3, false, true},
          {"Prior", 2, 2, false, false}, {"Prior", 1, 1, false, false}, {"Prior", 1, 1, true, false},
          {"Last", 3, 3, false, true}, {"First", 1, 1, true, false}}},
        {"grid selection and Locate", {1, 2, 3},
         {{"Open", 1, 1, true, false}, {"moveTo 0", 1, 1, true, false}, {"moveTo 2", 3, 3, false, false},
          {"Next", 3, 3, false, true}, {"moveTo 2", 3, 3, false, true}, {"Locate 1", 1, 1, false, false},
          {"Locate 9", 1, 1, false, false}, {"moveTo 7", 1, 1, false, false}}},
        {"delete in the middle", {1, 2, 3},
         {{"Open", 1, 1, true, false}, {"Next", 2, 2, false, false}, {"Delete", 3, 2, false, false}}},
        {"delete at the end keeps EOF", {1, 2, 3},
         {{"Open", 1, 1, true, false}, {"Last", 3, 3, false, true}, {"Delete", 2, 2, false, true},
          {"Delete", 1, 1, false, true}, {"Delete", 0, 0, true, true}}},
        {"delete the first keeps BOF", {1, 2},
         {{"Open", 1, 1, true, false}, {"Delete", 2, 1, true, false}, {"Next", 2, 1, false, true}}},
    };
    for (const Sequence& sequence : sequences) {
        std::vector<FixtureRow> rows;
        for (const qint64 ref : sequence.refs)
            rows.push_back({.Ref = ref, .Name = QStringLiteral("n%1").arg(ref)});
        // A new catalogue for each sequence, since the deletes of one would change the rows the
        // next one counts on.
        CatalogueFixture f(rows);
        // The query and the sort key are set while the list is still closed; the "Open" that
        // starts each sequence reads it. Sorting by Ref makes the expected positions follow from
        // the refs alone.
        f.pix.SetSql(ListQuery::AllRecords);
        f.pix.SetIndexFieldNames(QStringLiteral("Ref"));
        int number = 0;
        for (const Step& step : sequence.steps) {
            // The number is raised before it is used, so steps are counted from 1 in the message,
            // which tells apart equal operations such as the repeated Next.
            const std::string where = std::string(sequence.name) + ", step " + std::to_string(++number) + " " + step.op;
            apply(f.pix, QLatin1String(step.op));
            EXPECT_EQ(f.pix.field(Field::Ref).AsInteger(), step.ref) << where;
            EXPECT_EQ(f.pix.RecNo(), step.recNo) << where;
            EXPECT_EQ(f.pix.Bof(), step.bof) << where;
            EXPECT_EQ(f.pix.Eof(), step.eof) << where;
        }
        // Every delete reached the file.
        EXPECT_EQ(queryColumn(f.catalogue.fileName(), QStringLiteral("SELECT count(*) FROM MyPics")).value(0).toInt(),
                  f.pix.RecordCount())
            << sequence.name;
    }
}

TEST(DatasetMoves, DeleteOnAnEmptyListAndMovesOnAClosedOneAreErrors)
{
    // No rows and no open yet: First must throw because the list is closed. Once it is open but
    // empty, Delete must throw because there is no record to remove.
    CatalogueFixture f;
    EXPECT_THROW(f.pix.First(), Error);
    f.open(ListQuery::AllRecords, QStringLiteral("Name"));
    EXPECT_THROW(f.pix.Delete(), Error);
}

TEST(DatasetMoves, RefreshKeepsTheCurrentRecordByRef)
{
    CatalogueFixture f({{.Ref = 1, .Name = QStringLiteral("b")}, {.Ref = 2, .Name = QStringLiteral("c")}});
    f.open(ListQuery::AllRecords, QStringLiteral("Name"));
    f.pix.Last();
    // Written to the file without going through the dataset, so only Refresh can bring it into the
    // list. The name "a" sorts before "b" and "c" and pushes Ref 2 from recNo 2 to 3; a Refresh
    // that kept the row number would end on Ref 1 instead.
    fillCatalogue(f.catalogue.fileName(), {{.Ref = 3, .Name = QStringLiteral("a")}});
    f.pix.Refresh();
    EXPECT_EQ(listedRefs(f.pix), (std::vector<qint64>{3, 1, 2}));
    EXPECT_EQ(f.pix.field(Field::Ref).AsInteger(), 2);
    EXPECT_EQ(f.pix.RecNo(), 3);
}

// Locate after the records it knows came, went, changed their Ref or moved.
TEST(DatasetMoves, LocateFollowsRecordsThatComeGoAndChangeTheirRef)
{
    // The names and paths give different orders: by Name 6, 3, 4, 1, 2, 5 and by Path 4, 1, 2, 3,
    // 5, 6. Ref 6 is thus first in one and last in the other, and a position remembered from the
    // old order would be wrong after the key changes.
    CatalogueFixture f({{.Ref = 1, .Name = QStringLiteral("e"), .Path = QStringLiteral("/1/")},
                        {.Ref = 2, .Name = QStringLiteral("f"), .Path = QStringLiteral("/2/")},
                        {.Ref = 3, .Name = QStringLiteral("c"), .Path = QStringLiteral("/3/")},
                        {.Ref = 4, .Name = QStringLiteral("d"), .Path = QStringLiteral("/0/")},
                        {.Ref = 6, .Name = QStringLiteral("b"), .Path = QStringLiteral("/9/")},
                        {.Ref = 5, .Name = QStringLiteral("g"), .Path = QStringLiteral("/5/")}});
    f.open(ListQuery::AllRecords, QStringLiteral("Name"));
    const auto currentName = [&f] { return f.pix.field(Field::Name).AsString(); };
    ASSERT_TRUE(f.pix.Locate(3));
    EXPECT_EQ(currentName(), QStringLiteral("c"));
    ASSERT_TRUE(f.pix.Locate(6));
    EXPECT_EQ(f.pix.RecNo(), 1);
    f.pix.SetIndexFieldNames(QStringLiteral("Path"));
    ASSERT_TRUE(f.pix.Locate(6));
    EXPECT_EQ(f.pix.RecNo(), 6);
    f.pix.SetIndexFieldNames(QStringLiteral("Name"));

    ASSERT_TRUE(f.pix.Locate(3));
    f.pix.Delete();
    EXPECT_FALSE(f.pix.Locate(3));
    // The new record is named "a", so it belongs at the front although it was appended last. That
    // is why Ref 9 is expected at recNo 1 further down.
    f.pix.Append();
    f.pix.field(Field::Ref).SetAsInteger(9);
    f.pix.field(Field::Name).SetAsString(QStringLiteral("a"));
    f.pix.Post();
    ASSERT_TRUE(f.pix.Locate(5));
    f.pix.Edit();
    // Changing the Ref of a listed record must do two things: 5 is no longer found, and 10 leads
    // to the same record, still named "g".
    f.pix.field(Field::Ref).SetAsInteger(10);
    f.pix.Post();
    EXPECT_FALSE(f.pix.Locate(5));
    ASSERT_TRUE(f.pix.Locate(9));
    EXPECT_EQ(f.pix.RecNo(), 1);
    ASSERT_TRUE(f.pix.Locate(10));
    EXPECT_EQ(currentName(), QStringLiteral("g"));
    ASSERT_TRUE(f.pix.Locate(2));
    EXPECT_EQ(currentName(), QStringLiteral("f"));
    // Ref 2 was found just before, so the miss that follows comes from this call. Ref 1, its
    // neighbour in the order by Name, must still be found at its own record.
    f.pix.forgetRecords({2});
    EXPECT_FALSE(f.pix.Locate(2));
    ASSERT_TRUE(f.pix.Locate(1));
    EXPECT_EQ(currentName(), QStringLiteral("e"));
}

} // namespace
} // namespace fotarium::test
