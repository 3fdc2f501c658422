// Editing, inserting and deleting through the dataset; what listeners hear.
#include "CatalogueTesting.h"

#include "catalogue/ListQueries.h"
#include "core/DateTimeText.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

namespace fotarium::test {
namespace {

using ::testing::HasSubstr;

// Builds rows with just a Ref and a Name; the other fields keep the defaults of FixtureRow.
std::vector<FixtureRow> named(std::initializer_list<std::pair<qint64, const char*>> refsAndNames)
{
    std::vector<FixtureRow> rows;
    for (const auto& [ref, name] : refsAndNames)
        rows.push_back({.Ref = ref, .Name = QLatin1String(name)});
    return rows;
}

// Sorted by Name the list starts as 1, 2, 3, 5, 4, with the two "e" records in the order of their
// Refs. The test follows one record through a changed key, then a new record, then a change
// outside the key, and finally compares the result with a full sort and a fresh read.
TEST(DatasetEdit, APostThatChangesTheSortKeyMovesOnlyThatRecord)
{
    CatalogueFixture f(named({{1, "a"}, {2, "c"}, {3, "e"}, {4, "g"}, {5, "e"}}));
    f.open(ListQuery::AllRecords, QStringLiteral("Name"));
    RecordingListener heard;
    f.pix.addListener(&heard);

    f.pix.Edit(); // record 1, "a" -> "f": after both "e"s
    f.pix.field(Field::Name).SetAsString(QStringLiteral("f"));
    f.pix.Post();
    EXPECT_EQ(listedRefs(f.pix), (std::vector<qint64>{2, 3, 5, 1, 4}));
    EXPECT_EQ(f.pix.field(Field::Ref).AsInteger(), 1);
    // RecNo counts from 1 while listeners get rows from 0, so this is the row 3 of the events
    // below.
    EXPECT_EQ(f.pix.RecNo(), 4);
    // The target row is counted with the record already taken out: 2, 3, 5, 4 remain, and the
    // record goes in at row 3, before 4. The current record goes along with the move, and the
    // state is told on entering the edit and again after the post.
    EXPECT_EQ(heard.events, (QStringList{"state", "changed 0", "moved 0 3", "current 3", "state"}));

    f.pix.Append(); // a new record takes its place too: among equal names, after those read
    f.pix.field(Field::Ref).SetAsInteger(6);
    f.pix.field(Field::Name).SetAsString(QStringLiteral("e"));
    f.pix.Post();
    EXPECT_EQ(listedRefs(f.pix), (std::vector<qint64>{2, 3, 5, 6, 1, 4}));
    EXPECT_EQ(f.pix.field(Field::Ref).AsInteger(), 6);

    f.pix.Edit(); // a field outside the sort key: no move
    f.pix.field(Field::Tag).SetAsString(QStringLiteral("y"));
    f.pix.Post();
    EXPECT_EQ(f.pix.RecNo(), 4);

    // The same order as a full sort gives, and as the file holds.
    const std::vector<qint64> afterPosts = listedRefs(f.pix);
    // Three records now share the name "e" (3, 5 and 6), so the comparison also shows that equal
    // names keep the order which the single moves gave them.
    f.pix.SetIndexFieldNames(QStringLiteral("Name"));
    EXPECT_EQ(listedRefs(f.pix), afterPosts);
    f.pix.Refresh();
    EXPECT_EQ(listedRefs(f.pix), afterPosts);
    // The record with Ref 1 has no tag and reads "f"; Ref 6 has the name "e" and the tag "y",
    // hence "ey".
    EXPECT_EQ(queryColumn(f.catalogue.fileName(), QStringLiteral("SELECT Name || ifnull(Tag, '') FROM MyPics WHERE Ref IN (1, 6) ORDER BY Ref")),
              (QStringList{"f", "ey"}));
}

TEST(DatasetEdit, InsertCancelAndDeleteOfANewRecord)
{
    CatalogueFixture f(named({{1, "a"}, {2, "b"}, {3, "c"}}));
    f.open(ListQuery::AllRecords, QStringLiteral("Name"));
    // Moves to Ref 2, the record that the cancelled and dropped insertions below have to come back
    // to.
    f.pix.Next();

    f.pix.Insert(); // at the current position
    EXPECT_EQ(f.pix.State(), DatasetState::Insert);
    // The new record takes the place of Ref 2 and pushes it down one row, so it is number 2 of 4.
    EXPECT_EQ(f.pix.RecNo(), 2);
    EXPECT_EQ(f.pix.RecordCount(), 4);
    EXPECT_TRUE(f.pix.field(Field::Ref).IsNull());
    f.pix.Cancel();
    EXPECT_EQ(f.pix.State(), DatasetState::Browse);
    EXPECT_EQ(f.pix.field(Field::Ref).AsInteger(), 2);
    EXPECT_EQ(f.pix.RecordCount(), 3);

    f.pix.Append();
    EXPECT_EQ(f.pix.RecNo(), 4);
    f.pix.Delete(); // in insert state: drops the new record only
    // Back to the record that was current before Append(), not to the last row where the new one
    // stood.
    EXPECT_EQ(f.pix.field(Field::Ref).AsInteger(), 2);
    EXPECT_EQ(listedRefs(f.pix), (std::vector<qint64>{1, 2, 3}));

    // Moving on finishes a pending change: unchanged it is dropped, changed it is posted.
    f.pix.Append();
    f.pix.First();
    EXPECT_EQ(f.pix.RecordCount(), 3);
    f.pix.Edit();
    f.pix.field(Field::Name).SetAsString(QStringLiteral("z"));
    f.pix.Next();
    EXPECT_EQ(f.pix.State(), DatasetState::Browse);
    EXPECT_EQ(queryColumn(f.catalogue.fileName(), QStringLiteral("SELECT Name FROM MyPics WHERE Ref = 1")), QStringList{"z"});
    // Neither the cancelled insertion nor the dropped ones reached the file.
    EXPECT_EQ(queryColumn(f.catalogue.fileName(), QStringLiteral("SELECT count(*) FROM MyPics")), QStringList{"3"});
}

TEST(DatasetEdit, EditOnAnEmptyListStartsANewRecord)
{
    CatalogueFixture f;
    f.open(ListQuery::AllRecords, QStringLiteral("Name"));
    f.pix.Edit();
    EXPECT_EQ(f.pix.State(), DatasetState::Insert);
    EXPECT_EQ(f.pix.RecordCount(), 1);
    // A refused post keeps the new record and the insert state, so the missing Ref can be filled
    // in and the same record posted again.
    EXPECT_THROW(f.pix.Post(), Error); // without a Ref
    EXPECT_EQ(f.pix.State(), DatasetState::Insert);
    f.pix.field(Field::Ref).SetAsInteger(1);
    f.pix.Post();
    // The name was never set and is stored as NULL, not as an empty text; ifnull turns it into the
    // "-".
    EXPECT_EQ(queryColumn(f.catalogue.fileName(), QStringLiteral("SELECT Ref || ifnull(Name, '-') FROM MyPics")), QStringList{"1-"});
}

// MyPics without a key, so that a Ref can be missing or repeated behind the
// dataset's back.
class RowsBehindTheDatasetsBack : public ::testing::Test {
protected:
    TempDir dir;
    // Initialised from dir, so it has to be declared after it.
    QString fileName = dir.path() + QStringLiteral("catalogue.db");

    void SetUp() override
    {
        sqlite3* db = nullptr;
        sqlite3_open(fileName.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE MyPics (Ref INTEGER, ID INTEGER, Name TEXT, Path TEXT, Tag TEXT, DateTime TEXT, Size REAL);"
                     "INSERT INTO MyPics (Ref, Name) VALUES (1, 'a'), (2, 'b'), (5, 'c');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

// The dataset reads Refs 1, 2 and 5, and then the file is changed past it: Ref 1 goes and a second
// Ref 2 arrives. The list still shows the three old records, so a change to Ref 1 would hit no row
// and one to Ref 2 would hit two. Post() and Delete() must both refuse either.
TEST_F(RowsBehindTheDatasetsBack, AChangeThatWouldNotHitExactlyOneRowFailsAndWritesNothing)
{
    Database db(fileName);
    Dataset pix(db);
    pix.SetSql(ListQuery::AllRecords);
    pix.SetIndexFieldNames(QStringLiteral("Ref"));
    pix.Open();
    fillCatalogue(fileName, {{.Ref = 2, .Name = QStringLiteral("twin")}});
    db.exec(QStringLiteral("DELETE FROM MyPics WHERE Ref = 1"));

    const struct {
        qint64 ref;
        const char* reason;
    } cases[] = {{1, "no longer in the catalogue"}, {2, "holds 2 rows"}};
    for (const auto& c : cases) {
        pix.Locate(c.ref);
        pix.Edit();
        pix.field(Field::Tag).SetAsString(QStringLiteral("y"));
        try {
            pix.Post();
            ADD_FAILURE() << "posted " << c.ref;
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.reason));
        }
        EXPECT_EQ(pix.State(), DatasetState::Edit);
        // The value typed in survives the refusal, so the user's input is not lost until Cancel()
        // is called.
        EXPECT_EQ(pix.field(Field::Tag).AsString(), QStringLiteral("y"));
        pix.Cancel();
        EXPECT_THROW(pix.Delete(), Error) << c.ref;
        // Even Ref 1, whose row is gone from the file, stays listed after the failed delete.
        EXPECT_EQ(pix.RecordCount(), 3);
    }
    // No "y" has been added and both rows with Ref 2 are still there, so a change that hit too
    // many rows was undone as a whole.
    EXPECT_EQ(queryColumn(fileName, QStringLiteral("SELECT Ref || Name || ifnull(Tag, '') FROM MyPics ORDER BY Ref, Name")),
              (QStringList{"2b", "2twin", "5c"}));
}

TEST(DatasetFields, ReadAndWriteThroughFieldByName)
{
    CatalogueFixture f({{.Ref = 1, .ID = 4, .Name = QStringLiteral("a.jpg"), .DateTime = QStringLiteral("2014-07-12 08:30:05.250"), .Size = 12.5},
                        {.Ref = 2, .Size = 123460},
                        {.Ref = 3, .DateTime = QStringLiteral("not a date"), .Size = 1}});
    f.open(ListQuery::AllRecords, QStringLiteral("Ref"));
    // The last argument is milliseconds: the stored ".250" is 250, and the comparison below needs
    // it exact.
    const QDateTime moment(QDate(2014, 7, 12), QTime(8, 30, 5, 250));
    // Field names are found in any case: "size" and "DATETIME" stand for Size and DateTime. A name
    // that is no field throws, as "Width" shows below.
    EXPECT_EQ(f.pix.FieldByName(QStringLiteral("size")).AsString(), QStringLiteral("12.5"));
    EXPECT_EQ(f.pix.FieldByName(QStringLiteral("DATETIME")).AsDateTime(), moment);
    EXPECT_EQ(f.pix.field(Field::DateTime).AsString(), displayDateTime(moment));
    EXPECT_EQ(f.pix.field(Field::ID).AsInteger(), 4);
    EXPECT_THROW(f.pix.FieldByName(QStringLiteral("Width")), Error);
    EXPECT_THROW(f.pix.field(Field::Name).SetAsString(QStringLiteral("b")), Error); // not editing
    f.pix.Next();
    // A whole size shows neither a decimal point nor an exponent, while 12.5 above keeps its
    // fraction.
    EXPECT_EQ(f.pix.field(Field::Size).AsString(), QStringLiteral("123460"));
    // Fields that were not given in the row read as an empty text, as 0 and, for the date, as
    // null.
    EXPECT_EQ(f.pix.field(Field::Name).AsString(), QString());
    EXPECT_EQ(f.pix.field(Field::ID).AsInteger(), 0);
    EXPECT_TRUE(f.pix.field(Field::DateTime).IsNull());
    f.pix.Next();
    EXPECT_EQ(f.pix.field(Field::Size).AsString(), QStringLiteral("1"));
    EXPECT_TRUE(f.pix.field(Field::DateTime).IsNull()); // a text in neither stored form

    // An edit of another field leaves that text as it is in the file.
    f.pix.Edit();
    f.pix.field(Field::ID).SetAsString(QStringLiteral("7"));
    // A text that is no number is refused without ending the edit or losing the 7 set before it,
    // which is what gets posted.
    EXPECT_THROW(f.pix.field(Field::ID).SetAsString(QStringLiteral("seven")), Error);
    f.pix.field(Field::Size).Clear();
    f.pix.Post();
    // The date reads as null through the field, so a post that wrote back what the fields show
    // would have replaced the text with NULL. Size is NULL because Clear() stores no value, not 0.
    EXPECT_EQ(queryColumn(f.catalogue.fileName(), QStringLiteral("SELECT ID || '|' || DateTime || '|' || ifnull(Size, 'NULL') FROM MyPics WHERE Ref = 3")),
              QStringList{"7|not a date|NULL"});
}

TEST(DatasetListeners, NestedFreezesSendNothingUntilTheLastRelease)
{
    CatalogueFixture f(named({{1, "a"}, {2, "b"}, {3, "c"}}));
    f.open(ListQuery::AllRecords, QStringLiteral("Name"));
    RecordingListener heard;
    f.pix.addListener(&heard);
    {
        FrozenControls outer(f.pix);
        {
            FrozenControls inner(f.pix);
            // Leaving the inner block releases one freeze of two, so this move must stay unheard
            // and the controls must still be disabled after it.
            f.pix.Next();
        }
        EXPECT_TRUE(f.pix.ControlsDisabled());
        f.pix.Next();
    }
    EXPECT_FALSE(f.pix.ControlsDisabled());
    // Two moves, from row 0 to 1 and on to 2, are told as one event with the final row.
    EXPECT_EQ(heard.events, QStringList{"current 2"}); // moves alone: the list did not change

    heard.events.clear();
    f.pix.DisableControls();
    f.pix.Delete();
    f.pix.Edit();
    f.pix.EnableControls();
    // Deleting the last record, at row 2, makes row 1 current, and Edit() changes the state. On
    // release each kind of change is told once, the list first, so that a listener knows the new
    // rows before it hears which one is current.
    EXPECT_EQ(heard.events, (QStringList{"list", "state", "current 1"}));
    f.pix.removeListener(&heard);
}

// Records whose rows a command deleted in its own transaction leave the list
// afterwards; the current record is followed as Delete follows it, and the
// catalogue is not touched again.
TEST(DatasetEdit, ForgetRecordsDropsThemFromTheListOnly)
{
    // One record dropped is told as "removed" with its row, several as a single "list". The
    // current record gives way to the next one left, or to the last if none follows: with 2 and 3
    // gone, 4 moves up to row 1. If it stays but a record before it goes, its row still changes,
    // as with 3 moving from row 2 to row 1. A Ref that is not listed causes no event.
    const struct {
        const char* name;
        qint64 current;
        std::vector<qint64> refs;
        std::vector<qint64> listedAfter;
        qint64 currentAfter;
        QStringList heard;
    } cases[] = {
        {"the current one", 2, {2}, {1, 3, 4, 5}, 3, {"removed 1", "current 1"}},
        {"the current and the next", 2, {2, 3}, {1, 4, 5}, 4, {"list", "current 1"}},
        {"the last ones", 5, {4, 5}, {1, 2, 3}, 3, {"list", "current 2"}},
        {"one before the current", 3, {1}, {2, 3, 4, 5}, 3, {"removed 0", "current 1"}},
        {"one not listed", 3, {9}, {1, 2, 3, 4, 5}, 3, {}},
        {"all", 1, {1, 2, 3, 4, 5}, {}, -1, {"list", "current -1"}},
    };
    for (const auto& c : cases) {
        CatalogueFixture f(named({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}}));
        f.open(ListQuery::AllRecords, QStringLiteral("Name"));
        // Done before the listener is added, so that this move is not among the events compared.
        f.pix.Locate(c.current);
        RecordingListener heard;
        f.pix.addListener(&heard);
        f.pix.forgetRecords(c.refs);
        EXPECT_EQ(listedRefs(f.pix), c.listedAfter) << c.name;
        // A currentAfter of -1 means that no record is left; the field is then not read at all.
        EXPECT_EQ(c.currentAfter < 0 ? -1 : f.pix.field(Field::Ref).AsInteger(), c.currentAfter) << c.name;
        EXPECT_EQ(heard.events, c.heard) << c.name;
        // The test deletes no rows itself, so all 5 must still be in the file, which shows that
        // forgetting touches the list alone.
        EXPECT_EQ(queryColumn(f.catalogue.fileName(), QStringLiteral("SELECT count(*) FROM MyPics")), QStringList{"5"});
        f.pix.removeListener(&heard);
    }
}

} // namespace
} // namespace fotarium::test
