/*
 * Checks that the groups of a duplicate search outlive the run that found them, and that a review
 * over them changes no tags but those it is asked to. Plans built by hand, or made by a real
 * search over small JPEG files, go into a GroupStore through replace. They are read back as short
 * lines of text, either from the store itself or through openDuplicateReview, which joins them
 * with the catalogue's present rows. A store is opened with a file and a catalogue identity, so a
 * second store on the same file plays a restart or another catalogue.
 */
#include "catalogue/Database.h"
#include "catalogue/RecordWalk.h"
#include "catalogue/Statement.h"
#include "catalogue/TagCommands.h"
#include "duplicates/CatalogueReview.h"
#include "duplicates/GroupStore.h"
#include "duplicates/SameContent.h"
#include "duplicates/SimilarPictures.h"
#include "duplicates/TagPlan.h"
#include "DuplicateTesting.h"
#include "SceneFixtures.h"
#include "support/JpegFixtures.h"
#include "support/CommandTesting.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

namespace fotarium {
namespace {

using test::row;

// A record as a search would plan it, without any picture behind it. The size shares one number
// with the device, which takes the low DeviceBits, so it is shifted above them and the device
// stays 0. The store must shift it back to report the 100 bytes asked for here.
PlannedRecord planned(qint64 ref, const QString& name, qint64 size = 100, const QString& path = QStringLiteral("/p/"))
{
    PlannedRecord record{ref, {}, path, name};
    record.seen.sizeAndDevice = quint64(size) << PackedIdentity::DeviceBits;
    return record;
}

// One group in readable form. planOf flattens a list of these into the plan's shared arrays.
struct PlannedGroup {
    PlannedRecord kept;
    std::vector<PlannedRecord> toTag;
    std::vector<PlannedRecord> leftAlone;
};

// Lays the groups out as a TagPlan holds them: all records in one list, with the index where each
// group begins. The groups {1; 2} and {4; 5, 6} give the records 1 2 4 5 6 and groupStart 0, 2.
// The starts must be taken before the group's own records are appended, and the kept record must
// go in first, as its place is what marks it as kept.
TagPlan planOf(SearchKind search, const std::vector<PlannedGroup>& groups)
{
    TagPlan plan;
    plan.search = search;
    for (const PlannedGroup& group : groups) {
        plan.groupStart.push_back(int(plan.records.size()));
        plan.leftAloneStart.push_back(int(plan.leftAlone.size()));
        plan.records.push_back(group.kept);
        plan.records.insert(plan.records.end(), group.toTag.begin(), group.toTag.end());
        plan.leftAlone.insert(plan.leftAlone.end(), group.leftAlone.begin(), group.leftAlone.end());
        // Only a similar search has a closeness to report, so looks gets one entry for each group
        // there and stays empty for same content. The values 7 and 120 come back in shape as
        // "7/120", while a group without them reads "-1/-1".
        if (search == SearchKind::Similar)
            plan.looks.push_back({7, 120});
    }
    return plan;
}

// "Ref:role" of every member of each group, the kept one first.
QStringList shape(const std::vector<StoredGroup>& groups)
{
    QStringList lines;
    for (const StoredGroup& group : groups) {
        QStringList members;
        for (const StoredMember& member : group.members)
            members << QStringLiteral("%1:%2").arg(member.ref).arg(int(member.role));
        // The line begins with the search, 1 for same content and 2 for similar. The roles that
        // follow are 0 for the kept record, 1 for one to tag and 2 for one left alone, so "1 -1/-1
        // 1:0 2:1 3:2" is a same-content group with one of each.
        lines << QStringLiteral("%1 %2/%3 ").arg(int(group.search)).arg(group.bitsApart).arg(group.worstTile) + members.join(u' ');
    }
    return lines;
}

// The identity is the path and two numbers. A catalogue counts as the same one only if the numbers
// agree too, which the tests show by changing just the last.
const CatalogueIdentity Mine{"/data/Fotarium.db", 1, 2};

TEST(GroupStore, KeepsEachCatalogueAndSearchApartAcrossARestart)
{
    const test::TempDir dir;
    const QString file = dir.path() + "cache/Groups.db";
    {
        // The inner scope closes this store before the next one opens the file, so what is read
        // afterwards must have come from disk. The second replace has to leave the first one's
        // groups alone, as it is for another search.
        GroupStore store(file, Mine);
        EXPECT_EQ(store.problem(), "");
        store.replace(planOf(SearchKind::SameContent, {{planned(1, "a.jpg"), {planned(2, "a (1).jpg")}, {planned(3, "a ref.jpg")}},
                                                       {planned(4, "b.jpg"), {planned(5, "b2.jpg"), planned(6, "b3.jpg")}, {}}}));
        store.replace(planOf(SearchKind::Similar, {{planned(7, "c.jpg"), {planned(8, "c small.jpg")}, {}}}));
    }
    GroupStore again(file, Mine);
    const QStringList both{"1 -1/-1 1:0 2:1 3:2", "1 -1/-1 4:0 5:1 6:1", "2 7/120 7:0 8:1"};
    EXPECT_EQ(shape(again.groups()), both);
    EXPECT_EQ(again.groups().front().members[1].name, "a (1).jpg");
    EXPECT_EQ(again.groups().front().members[1].size, 100);

    // Another catalogue, or the same path with another file behind it, sees none of them.
    for (const CatalogueIdentity& other : {CatalogueIdentity{"/other/Fotarium.db", 1, 2}, CatalogueIdentity{Mine.path, 1, 3}}) {
        // These stores write to the file while "again" is still open on it, and store a group that
        // also has a record 1. Neither may see or replace the groups of Mine, which the check
        // after the loop would show.
        GroupStore store(file, other);
        EXPECT_TRUE(store.groups().empty());
        store.replace(planOf(SearchKind::SameContent, {{planned(1, "x.jpg"), {planned(9, "y.jpg")}, {}}}));
    }
    // A search replaces its own kind's groups only.
    again.replace(planOf(SearchKind::SameContent, {{planned(4, "b.jpg"), {planned(6, "b3.jpg")}, {}}}));
    // The similar group now comes first, because the same-content groups were removed and stored
    // again after it. Record 5 is gone, since replace puts the new plan in place of the old one
    // and does not merge them.
    EXPECT_EQ(shape(again.groups()), (QStringList{"2 7/120 7:0 8:1", "1 -1/-1 4:0 6:1"}));
    // Reads the file with plain SQLite, past the store, to see that the application id is really
    // written. That id is how a later run tells its own file from another program's.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    Statement id(db, "PRAGMA application_id");
    ASSERT_TRUE(id.step());
    EXPECT_EQ(id.int64At(0), 0x46744772);
    id.reset();
    sqlite3_close(db);
}

// A link, a fifo, a folder or another program's file at the groups file's
// name is left exactly as it is, never blocks, and the search's groups are
// kept in memory for the run.
TEST(GroupStore, WhatIsNotOursIsLeftAsItIsAndTheGroupsStayInMemory)
{
    // Each case puts something in the file's place with make and names the reason the store must
    // give for not using it.
    const struct {
        const char* what;
        std::function<void(const test::TempDir& dir, const QString& file)> make;
        const char* reason;
    } cases[] = {
        {"a link to a groups file of ours",
         [](const test::TempDir& dir, const QString& file) {
             // The store is a temporary, so it is gone at the end of this statement, before the
             // link is made. The target is a valid groups file of the same catalogue, which means
             // that only the link itself can be the reason for refusing it.
             GroupStore(dir.path() + "elsewhere.db", Mine).replace(planOf(SearchKind::SameContent, {{planned(1, "a.jpg"), {planned(2, "b.jpg")}, {}}}));
             ASSERT_TRUE(QFile::link(dir.path() + "elsewhere.db", file));
         },
         "it is a symbolic link, not a file"},
        {"a fifo", [](const test::TempDir&, const QString& file) { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0644), 0); },
         "it is a fifo, not a file"},
        {"a folder", [](const test::TempDir&, const QString& file) { ASSERT_TRUE(QDir().mkpath(file)); }, "it is a folder, not a file"},
        {"another program's file",
         [](const test::TempDir&, const QString& file) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
             sqlite3_exec(db, "PRAGMA application_id = 7; CREATE TABLE t (x)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "it is another program's file (application id 7), left as it is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        const QString file = dir.path() + "cache/Groups.db";
        // The parent folder must exist before make runs, as neither a link, a fifo nor a database
        // file creates it.
        QDir().mkpath(dir.path() + "cache");
        c.make(dir, file);
        const QFileInfo before(file);
        // Only a plain file is read for the comparison: opening the fifo for reading would wait
        // for a writer and hang the test. isFile follows links, so a link has to be excluded
        // separately.
        const QByteArray bytes = before.isFile() && !before.isSymLink() ? [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }() : QByteArray();
        GroupStore store(file, Mine);
        EXPECT_TRUE(store.problem().startsWith(QStringLiteral("The groups file %1 is not used this time: %2").arg(file, c.reason)))
            << store.problem().toStdString();
        EXPECT_TRUE(store.groups().empty());
        // With no file to write to, replace must still work, and groups must give back what this
        // same store was handed.
        store.replace(planOf(SearchKind::Similar, {{planned(7, "c.jpg"), {planned(8, "d.jpg")}, {}}}));
        EXPECT_EQ(shape(store.groups()), QStringList{"2 7/120 7:0 8:1"});
        const QFileInfo after(file);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.lastModified(), before.lastModified());
        if (!bytes.isEmpty()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), bytes);
        }
        // Setting a file aside is for damaged files of ours. Anything else keeps its name, so no
        // renamed copy may turn up here.
        EXPECT_TRUE(QDir(dir.path() + "cache").entryList({"*.damaged-*"}).isEmpty());
    }
}

// A file of 4096 x's has no SQLite header, so it cannot be opened as a database. The store renames
// it, keeps every byte, and starts a new file under the old name. The problem is told by the store
// that met the damage; the next one opens the new file and has nothing to report.
TEST(GroupStore, ADamagedFileOfOursIsSetAsideAndMadeAnew)
{
    const test::TempDir dir;
    const QByteArray damaged(4096, 'x');
    const QString file = dir.write("cache/Groups.db", damaged);
    {
        GroupStore store(file, Mine);
        EXPECT_TRUE(store.problem().startsWith(QStringLiteral("The groups file %1 was damaged (").arg(file))) << store.problem().toStdString();
        store.replace(planOf(SearchKind::SameContent, {{planned(1, "a.jpg"), {planned(2, "b.jpg")}, {}}}));
    }
    const QStringList aside = QDir(dir.path() + "cache").entryList({"Groups.db.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.path() + "cache/" + aside.front());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    GroupStore again(file, Mine);
    EXPECT_EQ(again.problem(), "");
    EXPECT_EQ(shape(again.groups()), QStringList{"1 -1/-1 1:0 2:1"});
}

// The review over a catalogue: records read anew, the kept one first;
// "Keep this one", "Tag" and "Untag" store exactly what is asked, each a
// committed change another connection sees at once.
struct ReviewFixture {
    // The order of these members matters: the store is built from the cache folder and from the
    // catalogue's file name, so both must be declared before it.
    test::TempDir cache;
    test::CommandFixture f{{row(1, "a.jpg", "2001-01-01"), row(2, "a (1).jpg", "2002-01-01", "y"),
                            row(3, "a.jpg", "2003-01-01", {}, "/ref/"), row(4, "b.jpg"), row(5, "b2.jpg", {}, "y")}};
    GroupStore store{cache.path() + "Groups.db", identifyCatalogue(f.catalogue.fileName())};

    ReviewFixture()
    {
        store.replace(planOf(SearchKind::SameContent, {{planned(1, "a.jpg"), {planned(2, "a (1).jpg")}, {planned(3, "a.jpg", 100, "/ref/")}},
                                                       {planned(4, "b.jpg"), {planned(5, "b2.jpg", 300)}, {}}}));
    }
    // One line for each record: Ref, state, "y" or "-" for the tag, then "k" if the search kept it
    // and "r" if it lies under a reference folder. State 0 is a record as it was stored, 1 a
    // changed one and 2 one that is gone. Each call asks the review again, so it shows the
    // catalogue as it is now.
    QStringList states(DuplicateReview& review, qint64 group)
    {
        QStringList lines;
        for (const ReviewRecord& record : review.records(group))
            lines << QStringLiteral("%1 %2 %3%4%5").arg(record.ref).arg(int(record.state)).arg(record.tagged ? "y" : "-")
                         .arg(record.keptBySearch ? "k" : "").arg(record.underReference ? "r" : "");
        return lines;
    }
};

TEST(CatalogueReview, KeepTagAndUntagStoreExactlyTheTagsShown)
{
    ReviewFixture r;
    // Moves off the first record, so that the check at the end can tell a list that kept its place
    // from one that was reloaded and went back to the start.
    r.f.pix.Last();
    const qint64 current = r.f.pix.field(Field::Ref).AsInteger();
    const std::unique_ptr<DuplicateReview> review = openDuplicateReview(r.f.pix, r.store, {"/ref"});
    EXPECT_EQ(review->problem(), "");
    ASSERT_EQ(review->groups().size(), 2u);
    const ReviewGroup& first = review->groups()[0];
    EXPECT_EQ(first.keptName, "a.jpg");
    EXPECT_EQ(first.keptFolder, "/p");
    EXPECT_EQ(first.pictures, 3);
    // Only the records to tag count as freed. Record 2 gives 100, while record 3 is left alone and
    // adds nothing although it is in the group of three. In the second group the 300 is the size
    // of record 5, not the 100 of the kept one.
    EXPECT_EQ(first.freedBytes, 100);
    EXPECT_EQ(review->groups()[1].freedBytes, 300);
    EXPECT_EQ(r.states(*review, first.id), (QStringList{"1 0 -k", "2 0 y", "3 0 -r"}));

    review->keep(first.id, 2); // the reference copy stays untagged
    EXPECT_EQ(test::tags(r.f), (QStringList{"1:y", "2:-", "3:-", "4:-", "5:y"}));
    // "k" stays with record 1 although record 2 is now the one without a tag: it marks the choice
    // of the search, not the user's.
    EXPECT_EQ(r.states(*review, first.id), (QStringList{"1 0 yk", "2 0 -", "3 0 -r"}));
    // A tag set on a single record is stored as asked, even under a reference folder, where keep
    // would not set it.
    review->setTagged(3, true);
    review->setTagged(1, false);
    EXPECT_EQ(test::tags(r.f), (QStringList{"1:-", "2:-", "3:y", "4:-", "5:y"}));
    // The open list shows the same, and its current record stayed.
    QStringList listed;
    // Here an empty tag is empty text, not the "-" that test::tags writes. The lines are sorted
    // because the list need not be in the order of Ref.
    for (int row = 0; row < r.f.pix.RecordCount(); ++row)
        listed << r.f.pix.textAt(row, Field::Ref) + ":" + r.f.pix.textAt(row, Field::Tag);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"1:", "2:", "3:y", "4:", "5:y"}));
    EXPECT_EQ(r.f.pix.field(Field::Ref).AsInteger(), current);
}

// Another program writes MyPics while the group is shown: the records are
// read anew, a deleted or changed one is shown as such, and "Keep this one"
// never tags them; its own tags win over the other program's.
TEST(CatalogueReview, AnotherProgramWritingTheCatalogueMeanwhile)
{
    ReviewFixture r;
    const std::unique_ptr<DuplicateReview> review = openDuplicateReview(r.f.pix, r.store, {});
    const qint64 group = review->groups()[0].id;
    EXPECT_EQ(r.states(*review, group), (QStringList{"1 0 -k", "2 0 y", "3 0 -"}));
    Database other(r.f.catalogue.fileName());
    // One change of each kind, made over a second connection: record 3 no longer has its stored
    // name, record 2 no longer exists, and record 1, the kept one, gets a tag.
    Statement(other.handle(), "UPDATE MyPics SET Name = 'other.jpg' WHERE Ref = 3").run();
    Statement(other.handle(), "DELETE FROM MyPics WHERE Ref = 2").run();
    Statement(other.handle(), "UPDATE MyPics SET Tag = 'y' WHERE Ref = 1").run();
    EXPECT_EQ(r.states(*review, group), (QStringList{"1 0 yk", "2 2 -", "3 1 -"}));
    // A changed record shows the name it has now, while a deleted one can only show the path and
    // name stored with the group.
    EXPECT_EQ(review->records(group)[2].file, "/ref/other.jpg");
    EXPECT_EQ(review->records(group)[1].file, "/p/a (1).jpg");
    // Record 1 loses the tag the other program gave it, because it is the one to keep. Record 5
    // belongs to the other group and keeps its tag.
    review->keep(group, 1);
    EXPECT_EQ(test::tags(r.f), (QStringList{"1:-", "3:-", "4:-", "5:y"}));
    EXPECT_NO_THROW(review->setTagged(2, true)); // gone: nothing to store
}

TEST(CatalogueReview, TheGroupsSurviveARestartAndOtherCataloguesSeeNone)
{
    ReviewFixture r;
    GroupStore restarted(r.cache.path() + "Groups.db", identifyCatalogue(r.f.catalogue.fileName()));
    EXPECT_EQ(openDuplicateReview(r.f.pix, restarted, {})->groups().size(), 2u);
    const test::CommandFixture other;
    GroupStore ofOther(r.cache.path() + "Groups.db", identifyCatalogue(other.catalogue.fileName()));
    const std::unique_ptr<DuplicateReview> review = openDuplicateReview(r.f.pix, ofOther, {});
    EXPECT_TRUE(review->groups().empty());
    // Having no groups for this catalogue is an ordinary state, not a problem to report.
    EXPECT_EQ(review->problem(), "");
    // A groups file that cannot be used: the review says the groups are gone.
    const test::TempDir dir;
    // A folder at the file's name makes the store unusable, and the review has to pass that on
    // instead of showing an empty list without a word.
    QDir().mkpath(dir.path() + "Groups.db");
    GroupStore folder(dir.path() + "Groups.db", identifyCatalogue(r.f.catalogue.fileName()));
    EXPECT_TRUE(openDuplicateReview(r.f.pix, folder, {})->problem().startsWith("The groups of the last searches are gone: "));
}

// A search run again over the copies it tagged, or over copies tagged by
// hand, finds nothing left to tag, yet its groups stay stored for the review
// with every record, the one the rules keep first.
TEST(CatalogueReview, ASearchRunAgainKeepsItsGroupsForTheReview)
{
    const test::TempDir files;
    const QByteArray jpeg = test::encodeJpeg(test::scene(1, QSize(256, 192)));
    const QString a = files.write("a.jpg", jpeg);
    const QString copy = files.write("a (1).jpg", jpeg);
    files.write("other.jpg", test::encodeJpeg(test::scene(2, QSize(256, 192))));
    test::CountingReader reader;
    const PictureReader pictures;
    WorkProgress progress;
    struct Case {
        SearchKind search;
        std::function<TagPlan(RecordInputs, FingerprintCache&)> run;
    };
    // Both searches are wrapped to take the same arguments, so that the loop can put them through
    // the same steps.
    const std::vector<Case> cases{
        {SearchKind::SameContent, [&](RecordInputs records, FingerprintCache& cache) {
             return planSameContent(std::move(records), {reader, cache, progress});
         }},
        {SearchKind::Similar, [&](RecordInputs records, FingerprintCache& cache) {
             return planSimilar(std::move(records), pictures, cache, progress);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.search));
        // A new folder for each search, so that neither the fingerprints nor the groups of the
        // first are there for the second.
        const test::TempDir cacheDir;
        FingerprintCache cache(cacheDir.path() + "Fingerprints.db");
        test::CommandFixture f{{row(1, "a.jpg", "2001-01-01 12:00:00", {}, files.path()),
                                row(2, "a (1).jpg", "2001-01-01 12:00:00", {}, files.path()),
                                row(3, "other.jpg", "2001-01-01 12:00:00", {}, files.path())}};
        GroupStore store(cacheDir.path() + "Groups.db", identifyCatalogue(f.catalogue.fileName()));
        // The records are built by hand rather than read from the catalogue, so the caller must
        // pass the tags as the catalogue has them at that moment.
        const auto search = [&](bool aTagged, bool copyTagged) {
            const TagPlan plan = c.run(std::vector<RecordInput>{test::record(1, a, 1, aTagged), test::record(2, copy, 1, copyTagged),
                                        test::record(3, files.path() + "other.jpg", 1)},
                                       cache);
            store.replace(plan);
            return plan;
        };
        const auto reviewed = [&] {
            const std::unique_ptr<DuplicateReview> review = openDuplicateReview(f.pix, store, {});
            QStringList lines;
            for (const ReviewGroup& group : review->groups()) {
                EXPECT_EQ(group.search, c.search);
                for (const ReviewRecord& record : review->records(group.id))
                    lines << QStringLiteral("%1 %2%3").arg(record.ref).arg(record.tagged ? "y" : "-").arg(record.keptBySearch ? "k" : "");
            }
            return lines;
        };

        const TagPlan first = search(false, false);
        EXPECT_EQ(test::plannedRefs(first), (QList<qint64>{2}));
        EXPECT_EQ(applyTagPlan(f.pix, first).tagged, 1);
        EXPECT_EQ(reviewed(), (QStringList{"1 -k", "2 y"}));

        // Run again: nothing to tag, the same group shown.
        const TagPlan second = search(false, true);
        // Record 2 is already tagged, so the plan has nothing to tag, but it must still carry the
        // group. If it left the group out, replace would wipe it from the store and the review
        // would be empty.
        EXPECT_EQ(test::plannedRefs(second), QList<qint64>{});
        EXPECT_EQ(applyTagPlan(f.pix, second).tagged, 0);
        EXPECT_EQ(reviewed(), (QStringList{"1 -k", "2 y"}));

        // Every copy tagged by hand: every record stored, none tagged anew.
        storeTagByRef(f.pix, 1, TagMark);
        const TagPlan third = search(true, true);
        EXPECT_EQ(applyTagPlan(f.pix, third).tagged, 0);
        // Record 1 is still the kept one although it is tagged: a tag does not change which record
        // the rules choose.
        EXPECT_EQ(reviewed(), (QStringList{"1 yk", "2 y"}));
        EXPECT_EQ(test::tags(f), (QStringList{"1:y", "2:y", "3:-"}));
    }
}

} // namespace
} // namespace fotarium
