#include "DuplicateTesting.h"
#include "catalogue/RecordWalk.h"
#include "core/Error.h"
#include "duplicates/ContentHash.h"
#include "duplicates/SameContent.h"
#include "duplicates/SimilarPictures.h"
#include "support/CommandTesting.h"
#include "support/ImmutableFile.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {
namespace {

using test::noise;
using test::record;

// Files of every kind that "Same Content ?" must tell apart.
struct ContentTree {
    test::TempDir dir;
    // Long enough to be looked at by its head and tail first, and read in
    // more than one piece.
    QByteArray big = noise(int(SideBySideChunk) + 20000, 1);
    QByteArray bigOtherMiddle = [this] {
        QByteArray bytes = big;
        const qsizetype beyondFirstPiece = SideBySideChunk + 100;
        bytes[beyondFirstPiece] = char(bytes[beyondFirstPiece] ^ 1); // same length, head and tail
        return bytes;
    }();
    QString a = dir.write("a.jpg", noise(3000, 2));
    QString aCopy = dir.write("sub/a copy.jpg", noise(3000, 2));
    QString aLink = dir.path() + "link to a.jpg";
    QString sameSize = dir.write("same size.jpg", noise(3000, 3));
    QString big1 = dir.write("big1.jpg", big);
    QString big2 = dir.write("big2.jpg", bigOtherMiddle);
    QString big3 = dir.write("big3.jpg", big);
    QString twice = dir.write("twice.jpg", noise(500, 4));
    QString empty1 = dir.write("empty1.jpg");
    QString empty2 = dir.write("empty2.jpg");
    QString tagged1 = dir.write("tagged1.jpg", noise(700, 5));
    QString tagged2 = dir.write("tagged2.jpg", noise(700, 5));
    QString firstTagged = dir.write("u1.jpg", noise(800, 6));
    QString secondKept = dir.write("u2.jpg", noise(800, 6));
    QString thirdCopy = dir.write("u3.jpg", noise(800, 6));
    QString missing = dir.path() + "missing.jpg";

    ContentTree() { EXPECT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(aLink).constData()), 0); }

    std::vector<RecordInput> records() const
    {
        return {record(1, a, 1),           record(2, aCopy, 2),          record(3, aLink, 3),
                record(4, sameSize, 4),    record(5, big1, 1),           record(6, big2, 2),
                record(7, big3, 3),        record(8, twice, 1),          record(9, twice, 2),
                record(10, missing, 1),    record(11, empty1, 1),        record(12, empty2, 2),
                record(13, tagged1, 1, true), record(14, tagged2, 2, true), record(15, firstTagged, 1, true),
                record(16, secondKept, 2), record(17, thirdCopy, 3)};
    }
};

struct Search {
    test::CountingReader reader;
    FingerprintCache cache;
    WorkProgress progress;
    explicit Search(const QString& cacheFile = {}) : cache(cacheFile) {}
    TagPlan run(RecordInputs records) { return planSameContent(std::move(records), {reader, cache, progress}); }
};

TEST(SameContent, TagsLaterCopiesOfOtherFilesOnly)
{
    const ContentTree tree;
    Search search;
    const TagPlan plan = search.run(tree.records());
    // a copy of a; big3, a copy of big1 (big2 differs in its middle only);
    // u3, because u2 is the first untagged record of its group.
    EXPECT_EQ(test::plannedRefs(plan), (QList<qint64>{2, 7, 17}));
    EXPECT_EQ(plan.groupsFound, 4); // a, big1, tagged1 (tagged whole), u
    EXPECT_EQ(plan.sharedFileRecords, 4); // a and its hard link; twice.jpg listed twice
    EXPECT_EQ(plan.unreadableFiles, 1);
    EXPECT_FALSE(plan.cancelled);
    ASSERT_EQ(plan.groupCount(), 3u);
    EXPECT_EQ(plan.kept(0).ref, 1);
    EXPECT_EQ(plan.kept(2).ref, 16);
    // Most files are never read whole: the odd size not at all; big2, like
    // its fellows of one length, is opened once for its head, tail, full
    // hash and comparison.
    EXPECT_EQ(search.reader.opensOf(tree.twice), 0);
    EXPECT_EQ(search.reader.opensOf(tree.empty1), 0);
    EXPECT_EQ(search.reader.opensOf(tree.big2), 1);
}

// Most catalogues name each file once, and the search then keeps no list
// from records to files: the records, listed out of their order, must still
// lead to their own files.
// A file named by two records is never tagged, but a separate copy of it
// is, whichever comes first.
TEST(SameContent, TagsTheSeparateCopyOfASharedFile)
{
    const test::TempDir dir;
    const QString shared = dir.write("shared.jpg", noise(900, 7));
    const QString copy = dir.write("copy.jpg", noise(900, 7));
    const struct {
        const char* what;
        std::vector<RecordInput> records;
    } cases[] = {
        {"shared first", {record(1, shared, 1), record(2, shared, 2), record(3, copy, 3)}},
        {"copy first", {record(3, copy, 1), record(1, shared, 2), record(2, shared, 3)}},
    };
    for (const auto& c : cases) {
        Search search;
        const TagPlan plan = search.run(c.records);
        ASSERT_EQ(plan.groupCount(), 1u) << c.what;
        EXPECT_EQ(plan.kept(0).ref, 1) << c.what;
        EXPECT_EQ(test::plannedRefs(plan), QList<qint64>{3}) << c.what;
    }
}

// More files of one length than are read side by side at once or kept
// open together, of two sets of copies and files of their own, all with the
// same head and tail when long: each set must come out whole and alone.
TEST(SameContent, ManyFilesOfOneLength)
{
    for (const int length : {3000, int(SideBySideChunk) + 5000}) {
        SCOPED_TRACE(length);
        const test::TempDir dir;
        const QByteArray a = noise(length, 9);
        const auto flipped = [&](int at) {
            QByteArray bytes = a;
            bytes[at] = char(bytes[at] ^ 1);
            return bytes;
        };
        const QByteArray b = flipped(length / 2);
        // Interleaved, so that neither set lies in one batch.
        std::vector<RecordInput> records;
        QList<qint64> expected;
        for (int index = 0; index < 20; ++index) {
            const qint64 ref = index + 1;
            const bool ofItsOwn = index % 5 == 4;
            const QByteArray bytes = ofItsOwn ? flipped(length / 2 + 1 + index) : index % 3 == 0 ? b : a;
            records.push_back(record(ref, dir.write(QStringLiteral("%1.jpg").arg(index), bytes), index + 1));
            if (index > 1 && !ofItsOwn)
                expected << ref; // the first of b and the first of a are kept
        }
        Search search;
        const TagPlan plan = search.run(records);
        ASSERT_EQ(plan.groupCount(), 2u);
        EXPECT_EQ(plan.kept(0).ref, 1); // b
        EXPECT_EQ(plan.kept(1).ref, 2); // a
        EXPECT_EQ(test::plannedRefs(plan), expected);
    }
}

TEST(SameContent, RecordsThatEachNameAFileOfTheirOwn)
{
    const ContentTree tree;
    Search search;
    const TagPlan plan = search.run(std::vector<RecordInput>{
        record(1, tree.big3, 3), record(2, tree.thirdCopy, 3), record(3, tree.big1, 1), record(4, tree.secondKept, 2),
        record(5, tree.big2, 2), record(6, tree.firstTagged, 1, true)});
    EXPECT_EQ(test::plannedRefs(plan), (QList<qint64>{1, 2}));
    ASSERT_EQ(plan.groupCount(), 2u);
    EXPECT_EQ(plan.kept(0).ref, 3);
    EXPECT_EQ(plan.kept(1).ref, 4);
    EXPECT_EQ(plan.sharedFileRecords, 0);
}

TEST(SameContent, SecondRunReadsOnlyWhatChanged)
{
    const ContentTree tree;
    const QString cacheFile = tree.dir.path() + "cache/Fingerprints.db";
    const TagPlan first = Search(cacheFile).run(tree.records());

    Search second(cacheFile);
    EXPECT_EQ(test::plannedRefs(second.run(tree.records())), test::plannedRefs(first));
    EXPECT_TRUE(second.cache.problem().isEmpty()) << second.cache.problem().toStdString();
    EXPECT_EQ(second.reader.opensOf(tree.big2), 0);
    EXPECT_EQ(second.reader.opensOf(tree.sameSize), 0);

    // Written again with the same bytes: its change time moved, so it is read again.
    tree.dir.write("big2.jpg", tree.bigOtherMiddle);
    Search third(cacheFile);
    third.run(tree.records());
    EXPECT_EQ(third.reader.opensOf(tree.big2), 1);
}

// Both searches keep what they learn in one cache file: what one writes of a
// file must not lose what the other knows of it while the file is unchanged.
TEST(SameContent, TheSearchesKeepEachOthersFactsInTheCache)
{
    struct CountingPictures : PictureReader {
        mutable std::atomic<int> reads{0};
        EighthPicture read(const QString& file, const std::atomic<bool>& cancelled) const override
        {
            ++reads;
            return PictureReader::read(file, cancelled);
        }
    };
    const ContentTree tree;
    const QString cacheFile = tree.dir.path() + "cache/Fingerprints.db";
    auto similar = [&] {
        const CountingPictures pictures;
        FingerprintCache cache(cacheFile);
        WorkProgress progress;
        planSimilar(tree.records(), pictures, cache, progress);
        return pictures.reads.load();
    };
    EXPECT_GT(similar(), 0); // none is a picture: each is remembered as unreadable
    Search(cacheFile).run(tree.records());
    EXPECT_EQ(similar(), 0);
    Search again(cacheFile);
    again.run(tree.records());
    EXPECT_EQ(again.reader.opensOf(tree.big2), 0);
}

TEST(SameContent, WorksWithoutACacheItCannotUse)
{
    const ContentTree tree;
    tree.dir.write("blocked/Fingerprints.db/inside", "x"); // a folder where the file should be
    const QString stuck = tree.dir.write("stuck.db", QByteArray(4096, 'x')); // damaged, and cannot be replaced
    const test::ImmutableFile immutable(stuck);
    for (const QString& cacheFile : {tree.dir.path() + "blocked/Fingerprints.db", stuck}) {
        SCOPED_TRACE(cacheFile.toStdString());
        if (cacheFile == stuck && !immutable.active())
            continue; // the file system takes no immutable mark
        Search search(cacheFile);
        const TagPlan plan = search.run(tree.records());
        EXPECT_EQ(test::plannedRefs(plan), (QList<qint64>{2, 7, 17}));
        EXPECT_TRUE(plan.cacheProblem.contains(cacheFile + " is not used this time")) << plan.cacheProblem.toStdString();
    }
}

TEST(SameContent, MakesADamagedCacheAnew)
{
    const ContentTree tree;
    const QString cacheFile = tree.dir.write("damaged.db", QByteArray(4096, 'x'));
    Search first(cacheFile);
    EXPECT_EQ(test::plannedRefs(first.run(tree.records())), (QList<qint64>{2, 7, 17}));
    EXPECT_TRUE(first.cache.problem().contains(cacheFile + " was damaged"))
        << first.cache.problem().toStdString();

    Search second(cacheFile);
    second.run(tree.records());
    EXPECT_TRUE(second.cache.problem().isEmpty()) << second.cache.problem().toStdString();
    EXPECT_EQ(second.reader.opensOf(tree.big2), 0);
}

TEST(SameContent, AFileThatVanishesOrChangesDuringTheRunIsNotTagged)
{
    const ContentTree tree;
    struct Case {
        const char* what;
        std::function<void(const ContentTree&)> act;
    };
    const Case cases[] = {
        {"vanishes", [](const ContentTree& t) { QFile::remove(t.big3); }},
        {"changes", [](const ContentTree& t) { t.dir.write("big3.jpg", t.big + "more"); }},
        // A plain open would wait for a writer for ever, and closing the window with it.
        {"becomes a fifo",
         [](const ContentTree& t) {
             QFile::remove(t.big3);
             ASSERT_EQ(::mkfifo(QFile::encodeName(t.big3).constData(), 0644), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Search search;
        bool acted = false;
        // After the files were surveyed and before big3 is read.
        search.reader.onOpen = [&](const QString& path) {
            if (path == tree.big3 && !acted) {
                acted = true;
                c.act(tree);
            }
        };
        const TagPlan plan = search.run(tree.records());
        EXPECT_EQ(test::plannedRefs(plan), (QList<qint64>{2, 17}));
        EXPECT_EQ(plan.unreadableFiles, 2);
        QFile::remove(tree.big3);
        tree.dir.write("big3.jpg", tree.big);
    }
}

TEST(SameContent, CancelPlansNothing)
{
    const ContentTree tree;
    Search search;
    search.reader.onOpen = [&](const QString&) { search.progress.cancelled = true; };
    const TagPlan plan = search.run(tree.records());
    EXPECT_TRUE(plan.cancelled);
    EXPECT_EQ(plan.groupCount(), 0u);
}

// Files read side by side with a first one, in more than one piece each:
// each must be told the same as the first or not, and get the hash of its
// own bytes even when it parts from the first only after a piece or more.
TEST(ReadSideBySide, ComparesWithTheFirstAndHashesEachFile)
{
    const test::TempDir dir;
    const QByteArray first = noise(int(2 * SideBySideChunk) + 500, 8);
    const auto flipped = [&](qsizetype at) {
        QByteArray bytes = first;
        bytes[at] = char(bytes[at] ^ 1);
        return bytes;
    };
    const struct {
        const char* what;
        QByteArray bytes;
        bool same;
        bool failed; // shorter than the length given: it changed
    } cases[] = {
        {"the same bytes", first, true, false},
        {"other in the first piece", flipped(10), false, false},
        {"other after the first piece", flipped(SideBySideChunk + 10), false, false},
        {"other in the last byte", flipped(first.size() - 1), false, false},
        {"shorter", first.chopped(1), false, true},
    };
    const std::atomic<bool> cancelled{false};
    const auto side = [](int fd, bool hash) {
        SideBySideFile file;
        file.fd = fd;
        file.hash = hash;
        return file;
    };
    const auto openFile = [&](const QString& name, const QByteArray& bytes) {
        FileIdentity opened;
        return FileReader().open(FileToOpen(dir.write(name, bytes)), opened);
    };
    const auto hashAlone = [&](int fd) {
        SideBySideFile alone = side(fd, true);
        EXPECT_TRUE(readSideBySide(std::span(&alone, 1), first.size(), cancelled));
        return alone.content;
    };
    const int firstFd = openFile("first", first);
    ASSERT_GE(firstFd, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = openFile(c.what, c.bytes);
        ASSERT_GE(fd, 0);
        SideBySideFile sides[] = {side(firstFd, true), side(fd, true)};
        ASSERT_TRUE(readSideBySide(sides, first.size(), cancelled));
        EXPECT_EQ(sides[1].same, c.same);
        EXPECT_EQ(sides[1].failed, c.failed);
        EXPECT_EQ(sides[0].content, hashAlone(firstFd));
        if (!c.failed) {
            EXPECT_EQ(sides[1].content, hashAlone(fd));
            EXPECT_EQ(sides[1].content == sides[0].content, c.same);
        }
        // Nothing is the same as a first that changed.
        SideBySideFile changedFirst[] = {side(fd, false), side(firstFd, false)};
        ASSERT_TRUE(readSideBySide(changedFirst, c.bytes.size() + 1, cancelled));
        EXPECT_FALSE(changedFirst[1].same);
        ::close(fd);
    }
    ::close(firstFd);
}

// Applying a plan on the window's thread, after the catalogue or the files
// may have changed.
TEST(ApplyTagPlan, SkipsWhatChangedSinceTheFilesWereRead)
{
    struct Case {
        const char* what;
        std::function<void(const ContentTree&, test::CommandFixture&)> meanwhile;
        QStringList tags;
    };
    const Case cases[] = {
        {"nothing changed", {}, {"1:-", "2:y", "5:-", "7:y", "16:-", "17:y"}},
        {"a copy's file changed",
         [](const ContentTree& t, test::CommandFixture&) { t.dir.write("big3.jpg", t.big); },
         {"1:-", "2:y", "5:-", "7:-", "16:-", "17:y"}},
        {"a copy's record is gone",
         [](const ContentTree&, test::CommandFixture& f) { f.pix.Locate(2); f.pix.Delete(); },
         {"1:-", "5:-", "7:y", "16:-", "17:y"}},
        {"a kept record was tagged",
         [](const ContentTree&, test::CommandFixture& f) {
             f.pix.Locate(5);
             f.pix.Edit();
             f.pix.field(Field::Tag).SetAsString("y");
             f.pix.Post();
         },
         {"1:-", "2:y", "5:y", "7:-", "16:-", "17:y"}},
        {"a kept file changed",
         [](const ContentTree& t, test::CommandFixture&) { t.dir.write("u2.jpg", noise(800, 6)); },
         {"1:-", "2:y", "5:-", "7:y", "16:-", "17:-"}},
        {"a kept record is gone",
         [](const ContentTree&, test::CommandFixture& f) { f.pix.Locate(1); f.pix.Delete(); },
         {"2:-", "5:-", "7:y", "16:-", "17:y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ContentTree tree;
        std::vector<test::FixtureRow> rows;
        for (const RecordInput& input : tree.records()) {
            if (QList<qint64>{1, 2, 5, 7, 16, 17}.contains(input.ref))
                rows.push_back(test::row(input.ref, input.name, input.dateTime.toString("yyyy-MM-dd hh:mm:ss.zzz"), {},
                                         input.file.left(input.file.size() - input.name.size())));
        }
        test::CommandFixture f(rows, ListQuery::ForTagging);
        Search search;
        const TagPlan plan = search.run(recordInputs(f.pix));
        if (c.meanwhile)
            c.meanwhile(tree, f);
        applyTagPlan(f.pix, plan);
        EXPECT_EQ(test::tags(f), c.tags);
    }
}

// A tag that cannot be stored (here a trigger refuses the second) leaves
// none of the search's tags, in the catalogue and in the list.
TEST(ApplyTagPlan, StoresAllTagsOrNone)
{
    const ContentTree tree;
    std::vector<test::FixtureRow> rows;
    for (const RecordInput& input : tree.records()) {
        if (QList<qint64>{1, 2, 5, 7}.contains(input.ref))
            rows.push_back(test::row(input.ref, input.name, input.dateTime.toString("yyyy-MM-dd hh:mm:ss.zzz"), {},
                                     input.file.left(input.file.size() - input.name.size())));
    }
    test::CommandFixture f(rows, ListQuery::ForTagging);
    Search search;
    const TagPlan plan = search.run(recordInputs(f.pix));
    ASSERT_EQ(plan.plannedTags(), 2);
    f.db.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON MyPics WHEN NEW.Ref = 7 "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(applyTagPlan(f.pix, plan), Error);
    EXPECT_EQ(test::tags(f), (QStringList{"1:-", "2:-", "5:-", "7:-"}));
    ASSERT_TRUE(f.pix.Locate(2));
    EXPECT_FALSE(isTagged(f.pix, f.pix.currentRow()));
}

TEST(ApplyTagPlan, ACancelledPlanTagsNothing)
{
    const ContentTree tree;
    test::CommandFixture f({test::row(1, "a.jpg", "2001-01-01 00:00:00.000", {}, tree.dir.path()),
                            test::row(2, "a copy.jpg", "2001-01-02 00:00:00.000", {}, tree.dir.path() + "sub/")},
                           ListQuery::ForTagging);
    Search search;
    TagPlan plan = search.run(recordInputs(f.pix));
    ASSERT_EQ(plan.plannedTags(), 1);
    plan.cancelled = true;
    EXPECT_EQ(applyTagPlan(f.pix, plan).tagged, 0);
    EXPECT_EQ(test::tags(f), (QStringList{"1:-", "2:-"}));
}

} // namespace
} // namespace fotarium
