/*
 * Runs the commands that set and clear tags or remove records, each on a small catalogue built
 * from rows in the test. Results are read from two sides: tags and refs give what the catalogue
 * holds, with texts such as "2:y" or "2:-" for no tag, while RecordCount, textAt and the current
 * record show the dataset's list. The tables build a new fixture for each case, so no change
 * carries over to the next. Some tests hook BeforePost to count the posts or to make the catalogue
 * read-only at a chosen one.
 */
#include "catalogue/RecordWalk.h"
#include "catalogue/SqliteError.h"
#include "catalogue/Statement.h"
#include "catalogue/TagCommands.h"
#include "support/CommandTesting.h"

#include <gtest/gtest.h>

#include <functional>

namespace fotarium {
namespace {

using test::CommandFixture;
using test::FixtureRow;
using test::row;
using test::tags;

// Asks the catalogue by SQL instead of reading the list, so it also counts records the current
// query leaves out.
QStringList refs(const CommandFixture& f)
{
    return f.query(QStringLiteral("SELECT Ref FROM MyPics ORDER BY Ref"));
}

TEST(TagRepeatedNames, TagsEveryRecordWhoseNameRepeatsTheOneBefore)
{
    const QString y = QStringLiteral("y");
    struct Case {
        const char* what;
        std::vector<FixtureRow> rows;
        QStringList tagged;
    };
    // In the first case the photos by date are Ref 2 (2001), 1 (2003) and 3 (2005), so 2 stays
    // untagged and the other two get "y". A tag is never cleared: Ref 1 keeps its "y" though its
    // name occurs once. A repeat is set to "y" whatever it held, so the "x" of Ref 3 is replaced,
    // while the "Y" of Ref 2, the oldest of its name, stays.
    const Case cases[] = {
        {"the oldest of each name stays untagged",
         {row(1, "photo.jpg", "2003-05-01"), row(2, "photo.jpg", "2001-01-01"), row(3, "photo.jpg", "2005-07-07"),
          row(4, "zebra.jpg", "2002-02-02")},
         {"1:y", "2:-", "3:y", "4:-"}},
        {"letter case counts", {row(1, "IMG_1.JPG", "2001-01-01"), row(2, "img_1.jpg", "2002-01-01")}, {"1:-", "2:-"}},
        {"one record", {row(1, "a.jpg", "2001-01-01")}, {"1:-"}},
        {"no record", {}, {}},
        {"tags set before stay, any value",
         {row(1, "a.jpg", "2001-01-01", y), row(2, "b.jpg", "2001-01-01", "Y"), row(3, "b.jpg", "2002-01-01", "x")},
         {"1:y", "2:Y", "3:y"}},
        {"names in other folders count alike",
         {row(1, "a.jpg", "2001-01-01", {}, "/one/"), row(2, "a.jpg", "2002-01-01", {}, "/two/")},
         {"1:-", "2:y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the list of tagged records, so the record count checked below holds only if
        // the command itself switches to all records.
        CommandFixture f(c.rows, ListQuery::Tagged);
        tagRepeatedNames(f.pix);
        EXPECT_EQ(tags(f), c.tagged);
        EXPECT_EQ(f.pix.RecordCount(), int(c.rows.size())); // all records listed afterwards
        // The result counts the records changed, not the repeats found: the repeats are still
        // there on the second run but already carry "y".
        EXPECT_EQ(tagRepeatedNames(f.pix), 0);             // a second run changes nothing
        EXPECT_EQ(tags(f), c.tagged);
        EXPECT_EQ(refs(f).size(), qsizetype(c.rows.size()));
    }
}

// Sorted by Tag, every tag stored moves its record to the end of the list;
// the walk still visits each record once, in the order it found them.
TEST(TagRepeatedNames, VisitsEachRecordOnceWhenSortedByTag)
{
    CommandFixture f({row(1, "a.jpg", "2001-01-01"), row(2, "a.jpg", "2002-01-01"), row(3, "a.jpg", "2003-01-01"),
                      row(4, "b.jpg", "2004-01-01"), row(5, "b.jpg", "2005-01-01")});
    f.pix.SetIndexFieldNames(QStringLiteral("Tag"));
    int posts = 0;
    // Three posts for five records: the oldest of each name, Refs 1 and 4, must not be posted at
    // all.
    f.pix.BeforePost = [&](Dataset&) { ++posts; };
    EXPECT_EQ(tagRepeatedNames(f.pix), 3);
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(tags(f), (QStringList{"1:-", "2:y", "3:y", "4:-", "5:y"}));
}

TEST(TagCommands, TagCurrentRecord)
{
    CommandFixture f({row(1, "a.jpg"), row(2, "b.jpg")});
    ASSERT_TRUE(f.pix.Locate(2));
    EXPECT_TRUE(tagCurrentRecord(f.pix));
    EXPECT_EQ(tags(f), (QStringList{"1:-", "2:y"}));
    EXPECT_EQ(f.pix.field(Field::Ref).AsInteger(), 2);

    // Without a current record the command reports false and must not add a record to hold the
    // tag.
    CommandFixture empty;
    EXPECT_FALSE(tagCurrentRecord(empty.pix));
    EXPECT_TRUE(refs(empty).isEmpty());
}

TEST(TagCommands, UntagCurrentRecordClearsAnyTag)
{
    CommandFixture f({row(1, "a.jpg", {}, "y"), row(2, "b.jpg", {}, "Y"), row(3, "c.jpg")});
    // Ref 3 has no tag to clear and the command still returns true: the result says that there was
    // a current record, not that a tag was removed.
    for (qint64 ref : {1, 2, 3}) {
        ASSERT_TRUE(f.pix.Locate(ref));
        EXPECT_TRUE(untagCurrentRecord(f.pix));
        EXPECT_EQ(f.pix.field(Field::Ref).AsInteger(), ref);
    }
    EXPECT_EQ(tags(f), (QStringList{"1:-", "2:-", "3:-"}));
    CommandFixture empty;
    EXPECT_FALSE(untagCurrentRecord(empty.pix));
}

// By Ref, listed or not: the catalogue holds exactly the tag (a second
// connection sees it at once), the list shows it, the current record stays,
// and sorted by Tag the row takes its place.
TEST(TagCommands, StoreTagByRefWritesOneRecordAndShowsItInTheList)
{
    const std::vector<FixtureRow> rows{row(1, "a.jpg", {}, "y"), row(2, "b.jpg"), row(3, "c.jpg", {}, "x")};
    struct Case {
        const char* what;
        QString list;
        const char* sortKey;
        qint64 ref;
        QString tag;
        bool found;
        QStringList after;
        QStringList listedRefs; // in the list's order afterwards
    };
    // With the tags y, none and x, the order by Tag starts as 2, 3, 1. Tagging Ref 2 makes it 3,
    // 1, 2, as equal tags stay in the query's order. For a record outside the list the tag is
    // written and the result is true, yet the list does not grow. A Ref the catalogue lacks gives
    // false and changes nothing.
    const Case cases[] = {
        {"tag a listed record", ListQuery::AllRecords, "Name", 2, "y", true, {"1:y", "2:y", "3:x"}, {"1", "2", "3"}},
        {"untag one", ListQuery::AllRecords, "Name", 1, {}, true, {"1:-", "2:-", "3:x"}, {"1", "2", "3"}},
        {"sorted by Tag, the row moves", ListQuery::AllRecords, "Tag", 2, "y", true, {"1:y", "2:y", "3:x"}, {"3", "1", "2"}},
        {"sorted by Tag, untagged moves first", ListQuery::AllRecords, "Tag", 1, {}, true, {"1:-", "2:-", "3:x"}, {"1", "2", "3"}},
        {"not listed", ListQuery::Tagged, "Name", 2, "y", true, {"1:y", "2:y", "3:x"}, {"1"}},
        {"gone", ListQuery::AllRecords, "Name", 9, "y", false, {"1:y", "2:-", "3:x"}, {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandFixture f(rows, c.list);
        f.pix.SetIndexFieldNames(QLatin1String(c.sortKey));
        // The last row is the telling one when sorted by Tag: it is Ref 1, which moves from row 3
        // to row 2 when Ref 2 is tagged, and from the last row to the first when it loses its own
        // tag. It must stay current both times.
        f.pix.Last();
        const qint64 current = f.pix.field(Field::Ref).AsInteger();
        EXPECT_EQ(storeTagByRef(f.pix, c.ref, c.tag), c.found);
        EXPECT_EQ(tags(f), c.after);
        QStringList listed;
        for (int row = 0; row < f.pix.RecordCount(); ++row)
            listed << f.pix.textAt(row, Field::Ref) + (isTagged(f.pix, row) ? "y" : "");
        // Each entry is the Ref with "y" added if the record counts as tagged, for example "3",
        // "1y", "2y". The tag "x" of Ref 3 adds nothing, so isTagged must be false for it.
        QStringList expected;
        for (const QString& ref : c.listedRefs)
            expected << ref + (c.after.contains(ref + ":y") ? "y" : "");
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(f.pix.field(Field::Ref).AsInteger(), current);
        EXPECT_EQ(f.pix.State(), DatasetState::Browse);
    }
}

// Another program changed the Tag after the list was read: the store still
// writes what the user asked for.
TEST(TagCommands, StoreTagByRefWritesOverAChangeOfAnotherProgram)
{
    CommandFixture f({row(1, "a.jpg")});
    Database other(f.catalogue.fileName());
    // The list still shows no tag for Ref 1, so storing an empty tag looks like no change from
    // there. A store that compared with the list and skipped the write would leave the "y" in the
    // catalogue.
    Statement(other.handle(), QStringLiteral("UPDATE MyPics SET Tag = 'y' WHERE Ref = 1")).run();
    EXPECT_TRUE(storeTagByRef(f.pix, 1, {}));
    EXPECT_EQ(tags(f), QStringList{"1:-"});
    // Once the catalogue refuses the write, the list must not show the tag either: its text is
    // still empty after the error.
    f.makeReadOnly();
    EXPECT_THROW(storeTagByRef(f.pix, 1, "y"), Error);
    EXPECT_EQ(f.pix.textAt(0, Field::Tag), "");
}

// The same catalogue for each command: tags "y", "Y", "x" and none, the
// first three records tagged "y", listed all or only the tagged ones, sorted
// by Name or by Tag.
TEST(TagCommands, ClearRemoveTaggedAndRemoveListed)
{
    const std::vector<FixtureRow> rows{row(1, "a.jpg", {}, "y"), row(2, "b.jpg", {}, "y"), row(3, "c.jpg", {}, "y"),
                                       row(4, "d.jpg", {}, "Y"), row(5, "e.jpg", {}, "x"), row(6, "f.jpg")};
    struct Case {
        const char* what;
        std::function<int(Dataset&)> command;
        QString list;
        int changed;
        QStringList after;
        int listed;
    };
    // clearTags strips any value, so five records change. removeTaggedRecords takes only those
    // with exactly "y", which spares "Y" and "x" and gives three. removeListedRecords goes by the
    // list, so under the tagged query it removes three and leaves the rest in the catalogue.
    const Case cases[] = {
        {"Rem", clearTags, ListQuery::AllRecords, 5, {"1:-", "2:-", "3:-", "4:-", "5:-", "6:-"}, 6},
        {"Clr Tag ", removeTaggedRecords, ListQuery::AllRecords, 3, {"4:Y", "5:x", "6:-"}, 3},
        {"Clear", removeListedRecords, ListQuery::AllRecords, 6, {}, 0},
        {"Clear of the tagged list", removeListedRecords, ListQuery::Tagged, 3, {"4:Y", "5:x", "6:-"}, 0},
    };
    for (const Case& c : cases) {
        // Sorted by Tag, a cleared record changes its place while the command is still running;
        // the counts and results must be the same as by Name.
        for (const char* sortKey : {"Name", "Tag"}) {
            SCOPED_TRACE(std::string(c.what) + " sorted by " + sortKey);
            CommandFixture f(rows, c.list);
            f.pix.SetIndexFieldNames(QLatin1String(sortKey));
            EXPECT_EQ(c.command(f.pix), c.changed);
            EXPECT_EQ(tags(f), c.after);
            EXPECT_EQ(f.pix.RecordCount(), c.listed);
            EXPECT_FALSE(f.pix.ControlsDisabled());
        }
    }
}

// The catalogue refuses changes from the third record on: the command stops
// with an error naming that record's file, the records changed before stay
// changed, and no change is left pending.
TEST(TagCommands, StopAtACatalogueThatTurnsReadOnly)
{
    struct Case {
        const char* what;
        std::function<int(Dataset&)> command;
        QString tagBefore;
        QString failingFile;
        QStringList after;
    };
    // The third post falls on different records. All four share one name, so tagRepeatedNames
    // passes over Ref 1 and posts 2, 3 and 4, failing at 4. clearTags posts from Ref 1 on and
    // fails at 3.
    const Case cases[] = {
        {"Same ? ", tagRepeatedNames, {}, "/4/a.jpg", {"1:-", "2:y", "3:y", "4:-"}},
        {"Rem", clearTags, "y", "/3/a.jpg", {"1:-", "2:-", "3:y", "4:y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FixtureRow> rows;
        for (int ref = 1; ref <= 4; ++ref)
            rows.push_back(row(ref, "a.jpg", QStringLiteral("200%1-01-01").arg(ref), c.tagBefore, QStringLiteral("/%1/").arg(ref)));
        CommandFixture f(rows);
        int posts = 0;
        // The hook runs before the record is written, so the third post is itself the first to be
        // refused and two changes are already stored.
        f.pix.BeforePost = [&](Dataset&) {
            if (++posts == 3)
                f.makeReadOnly();
        };
        try {
            c.command(f.pix);
            // Records the failure without leaving the test, so the checks after the catch still
            // run.
            ADD_FAILURE() << "no error";
        } catch (const SqliteError& error) {
            EXPECT_TRUE(error.message().contains(c.failingFile)) << error.what();
        }
        EXPECT_EQ(tags(f), c.after);
        EXPECT_EQ(f.pix.State(), DatasetState::Browse);
        EXPECT_FALSE(f.pix.ControlsDisabled());
    }
}

} // namespace
} // namespace fotarium
