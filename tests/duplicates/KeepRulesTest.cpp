/*
 * Checks the rules that decide which picture of a group is kept, first one by one and then
 * together in a real search. isCopyName recognises a name made from another, keptBefore puts two
 * pictures in order from their KeepFacts, and ReferenceFolders tells which files must never be
 * tagged. The last test runs planSameContent over files on disk and looks at what it keeps, tags
 * and leaves alone.
 */
#include "DuplicateTesting.h"
#include "duplicates/KeepRules.h"
#include "duplicates/SameContent.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace fotarium {
namespace {

using test::noise;

TEST(KeepRules, CopyNames)
{
    // The question has a direction: the first name must be the second with something added, be it
    // a mark, several marks or folders in front. The extension must match to the letter, so "jpg"
    // is not "JPG". A number in brackets counts as a mark when short, as (12), but not when it has
    // five digits, as (12345).
    const struct {
        const char* copy;
        const char* original;
        bool isCopy;
    } cases[] = {
        {"IMG_0005 (copy).JPG", "IMG_0005.JPG", true},
        {"IMG_0005 - Copy.JPG", "IMG_0005.JPG", true},
        {"IMG_0005 - copy (2).JPG", "IMG_0005.JPG", true},
        {"Copy of IMG_0005.JPG", "IMG_0005.JPG", true},
        {"IMG_0005 (1).JPG", "IMG_0005.JPG", true},
        {"IMG_0005(12).JPG", "IMG_0005.JPG", true},
        {"IMG_0005_1.JPG", "IMG_0005.JPG", true},
        {"Copy of IMG_0005 (copy) (1).JPG", "IMG_0005.JPG", true},
        {"2024-08/IMG_0012.JPG", "IMG_0012.JPG", true},
        {"a/b/IMG_0012 (1).JPG", "b/IMG_0012.JPG", true},
        {"photo", "photo (1)", false},                 // the other way round
        {"IMG_0005.JPG", "IMG_0005.JPG", false},       // the same name
        {"IMG_0005 (copy).jpg", "IMG_0005.JPG", false}, // another extension
        {"IMG_0006.JPG", "IMG_0005.JPG", false},
        {"IMG_00051.JPG", "IMG_0005.JPG", false},
        {"IMG_0005 (12345).JPG", "IMG_0005.JPG", false}, // a number, not a copy's
        {"x2024-08/IMG_0012.JPG", "08/IMG_0012.JPG", false}, // not a whole folder
        {"2024-08/IMG_0012.JPG", "2024-09/IMG_0012.JPG", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isCopyName(QString::fromUtf8(c.copy), QString::fromUtf8(c.original)), c.isCopy) << c.copy << " of " << c.original;
}

// The arguments come in another order than the fields of KeepFacts, so that cases which do not
// turn on reference, pixels or size can leave them out.
KeepFacts facts(const char* name, qint64 time, qint64 order, bool reference = false, qint64 pixels = 0, qint64 size = 0)
{
    return {reference, pixels, size, time, QString::fromUtf8(name), order};
}

TEST(KeepRules, WhichIsKeptFirst)
{
    // In most cases b would win by a later rule, so a can only win by the rule named. In "the most
    // pixels over an older, larger file", b is older (1 against 9) and larger (50 against 1), yet
    // 100 pixels beat 99.
    const struct {
        const char* what;
        SearchKind search;
        KeepFacts a;
        KeepFacts b;
    } cases[] = {
        // a is kept before b in each.
        {"reference over an older one", SearchKind::SameContent, facts("z.jpg", 9, 9, true), facts("a.jpg", 1, 0)},
        {"reference over more pixels", SearchKind::Similar, facts("z.jpg", 9, 9, true, 10, 10), facts("a.jpg", 1, 0, false, 99, 99)},
        {"the earliest over a name without a mark", SearchKind::SameContent, facts("x (copy).jpg", 1, 1), facts("x.jpg", 2, 0)},
        {"no time before a time", SearchKind::SameContent, facts("b.jpg", KeepFacts::NoTime, 1), facts("a.jpg", 1, 0)},
        {"equal times: no copy mark, though later by name", SearchKind::SameContent, facts("IMG_0005.JPG", 5, 1),
         facts("IMG_0005 (copy).JPG", 5, 0)},
        {"equal times: top level over a sub-folder", SearchKind::SameContent, facts("IMG_0012.JPG", 5, 1),
         facts("2024-08/IMG_0012.JPG", 5, 0)},
        {"equal times, unrelated names: DateTime, Name order", SearchKind::SameContent, facts("b.jpg", 5, 0), facts("a.jpg", 5, 1)},
        {"the most pixels over an older, larger file", SearchKind::Similar, facts("b.jpg", 9, 9, false, 100, 1), facts("a.jpg", 1, 0, false, 99, 50)},
        {"equal pixels: the larger file", SearchKind::Similar, facts("b.jpg", 9, 9, false, 100, 60), facts("a.jpg", 1, 0, false, 100, 50)},
        {"equal pixels and size: the earliest", SearchKind::Similar, facts("b (1).jpg", 1, 9, false, 100, 50), facts("b.jpg", 2, 0, false, 100, 50)},
        {"equal all but the name: no copy mark", SearchKind::Similar, facts("b.jpg", 1, 9, false, 100, 50), facts("Copy of b.jpg", 1, 0, false, 100, 50)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(keptBefore(c.search, c.a, c.b)) << c.what;
        // Asking the other way round as well shows that the order is strict: a rule that said yes
        // to both would pass the first check alone.
        EXPECT_FALSE(keptBefore(c.search, c.b, c.a)) << c.what;
        // The winner stands second, so a choice that simply took the first would give 0 and fail.
        const KeepFacts both[] = {c.b, c.a};
        EXPECT_EQ(chooseKept(c.search, both), 1u) << c.what;
    }
}

TEST(KeepRules, ReferenceFoldersAreJudgedThroughLinks)
{
    const test::TempDir dir;
    dir.write("keep/sub/a.jpg", "a");
    dir.write("other/b.jpg", "b");
    // One link leads into the reference folder from outside, the other leads out of it from
    // inside. Comparing paths as text would get both wrong, so they must be resolved first.
    ASSERT_TRUE(QFile::link(dir.path() + "keep", dir.path() + "link to keep"));
    ASSERT_TRUE(QFile::link(dir.path() + "other", dir.path() + "keep/link to other"));
    const struct {
        const char* reference;
        const char* file;
        bool below;
    } cases[] = {
        {"keep", "keep/sub/a.jpg", true},
        {"keep/", "keep/sub/a.jpg", true},
        {"keep", "link to keep/sub/a.jpg", true},   // the record's folder through a link
        {"link to keep", "keep/sub/a.jpg", true},   // the reference folder through a link
        {"keep/sub", "keep/a.jpg", false},
        {"kee", "keep/sub/a.jpg", false},           // a name's start is no folder
        {"keep", "keep/link to other/b.jpg", false}, // leads out of it
        {"gone", "gone/x.jpg", true},               // neither resolves: taken as written
    };
    for (const auto& c : cases) {
        const ReferenceFolders references({dir.path() + QString::fromUtf8(c.reference)});
        EXPECT_EQ(references.holdsFile(dir.path() + QString::fromUtf8(c.file)), c.below) << c.reference << " " << c.file;
    }
    // Without reference folders no file is under one.
    EXPECT_FALSE(ReferenceFolders().holdsFile(dir.path() + "keep/sub/a.jpg"));
}

// The rules at work in "Same Content ?": copies made the same second keep
// the name without a mark, and a reference folder's files are kept and never tagged.
TEST(KeepRules, SameContentKeepsByTheRules)
{
    const test::TempDir dir;
    const QDateTime noon(QDate(2024, 8, 17), QTime(12, 0));
    // Writes the file and returns its untagged record. A folder given as the last argument goes
    // into the path but not into the record's name, while "2024-08/" is part of the name itself
    // and so takes part in the copy-name rule.
    const auto input = [&](qint64 ref, const QString& name, const QByteArray& bytes, int day = 0, const QString& folder = {}) {
        dir.write(folder + name, bytes);
        return RecordInput{ref, dir.path() + folder + name, noon.addDays(day), name, false};
    };
    const std::vector<RecordInput> records{
        input(1, "IMG_0005 (copy).JPG", noise(900, 1)), input(2, "IMG_0005.JPG", noise(900, 1)),
        input(3, "2024-08/IMG_0012.JPG", noise(901, 2)), input(4, "IMG_0012.JPG", noise(901, 2)),
        // The oldest is outside the reference folder; both inside stay untagged.
        input(5, "old.jpg", noise(902, 3), -5), input(6, "ref.jpg", noise(902, 3), 0, "reference/"),
        input(7, "ref copy.jpg", noise(902, 3), 1, "reference/")};
    test::CountingReader reader;
    FingerprintCache cache({});
    WorkProgress progress;
    const TagPlan plan = planSameContent(records, {reader, cache, progress}, ReferenceFolders({dir.path() + "reference"}));
    // In the order of their first records.
    ASSERT_EQ(plan.groupCount(), 3u);
    // Record 5 is dated five days before the others, so its group comes first. The other two
    // groups share the same noon, and "2024-08/IMG_0012.JPG" sorts before the IMG_0005 names,
    // which puts the group of record 4 ahead of that of record 2.
    EXPECT_EQ(plan.kept(0).ref, 6);
    EXPECT_EQ(plan.kept(1).ref, 4);
    EXPECT_EQ(plan.kept(2).ref, 2);
    // The Refs come in ascending order, not in the order of the groups, which would give 5, 3, 1.
    // Record 5 is tagged although it is the oldest, because a reference file goes before it.
    EXPECT_EQ(test::plannedRefs(plan), (QList<qint64>{1, 3, 5}));
    // Record 7 is a day later than 6, so it is not the one kept, but its folder protects it from
    // being tagged.
    ASSERT_EQ(plan.leftAloneIn(0).size(), 1u);
    EXPECT_EQ(plan.leftAloneIn(0).front().ref, 7);
}

} // namespace
} // namespace fotarium
