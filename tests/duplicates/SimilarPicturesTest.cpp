#include "DuplicateTesting.h"
#include "SceneFixtures.h"
#include "duplicates/SimilarPictures.h"
#include "support/JpegFixtures.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <mutex>

#include <sys/stat.h>

namespace fotarium {
namespace {

using test::record;

class CountingPictureReader : public PictureReader {
public:
    EighthPicture read(const QString& file, const std::atomic<bool>& cancelled) const override
    {
        if (onRead)
            onRead(file);
        {
            const std::lock_guard guard(lock_);
            ++reads_[file];
        }
        return PictureReader::read(file, cancelled);
    }
    int readsOf(const QString& file) const
    {
        const std::lock_guard guard(lock_);
        return reads_.value(file);
    }
    std::function<void(const QString&)> onRead;

private:
    mutable std::mutex lock_;
    mutable QHash<QString, int> reads_;
};

// A photo and its copies, other photos with burst frames of the same scene,
// one of them catalogued twice, damaged pictures and a missing one.
struct PictureTree {
    test::TempDir dir;
    std::vector<RecordInput> records;
    QString file(const QString& name) const { return dir.path() + name; }

    PictureTree()
    {
        const QImage original = test::scene(1, QSize(1024, 768));
        records.push_back(record(1, dir.write("original.jpg", test::encodeJpeg(original)), 2));
        qint64 ref = 10;
        for (const test::NamedPicture& copy : test::copiesOf(original))
            records.push_back(record(ref++, dir.write(copy.name, copy.bytes), 1)); // older, but smaller files or fewer pixels
        ref = 20;
        for (const test::NamedPicture& other : test::otherPhotosThan(1, QSize(1024, 768)))
            records.push_back(record(ref++, dir.write(other.name, other.bytes), 3));
        records.push_back(record(30, file("other 1.jpg"), 4));
        const QByteArray jpeg = test::encodeJpeg(test::scene(2, QSize(256, 192)));
        records.push_back(record(40, dir.write("truncated.jpg", jpeg.left(jpeg.size() / 2)), 5));
        records.push_back(record(41, dir.write("corrupt.jpg", "\xFF\xD8 junk"), 5));
        records.push_back(record(42, file("missing.jpg"), 5));
    }
};

struct Search {
    CountingPictureReader reader;
    FingerprintCache cache;
    WorkProgress progress;
    explicit Search(const QString& cacheFile = {}) : cache(cacheFile) {}
    TagPlan run(RecordInputs records) { return planSimilar(std::move(records), reader, cache, progress); }
};

// Refs 10 to 14: saved again, half size, recompressed, turned, PNG.
TEST(SimilarPictures, TagsTheCopiesOfThePictureWithTheMostPixels)
{
    const PictureTree tree;
    Search search;
    const TagPlan plan = search.run(tree.records);
    ASSERT_EQ(plan.groupCount(), 1u);
    EXPECT_EQ(plan.groupsFound, 1);
    EXPECT_EQ(plan.sharedFileRecords, 2);
    EXPECT_EQ(plan.unreadableFiles, 3);
    EXPECT_FALSE(plan.cancelled);
    // Of the full-size ones, the original is the largest file: it is kept
    // although the others are older.
    EXPECT_EQ(plan.kept(0).ref, 1);
    EXPECT_EQ(test::plannedRefs(plan), (QList<qint64>{10, 11, 12, 13, 14}));
}

// The picture with the most pixels is a burst's next frame, which fails the
// closer look with all the others: the family still forms around its
// original, and the frame is neither kept nor tagged.
TEST(SimilarPictures, ANearMissWithTheMostPixelsLeavesTheFamilyWhole)
{
    const test::TempDir dir;
    const QImage original = test::scene(1, QSize(1024, 768));
    std::vector<RecordInput> records;
    records.push_back(record(1, dir.write("original.jpg", test::encodeJpeg(original)), 2));
    const QImage nextFrame = test::scene(1, QSize(1280, 960), {{0.03, 0.01}, {}, false});
    records.push_back(record(2, dir.write("next frame.jpg", test::encodeJpeg(nextFrame)), 1));
    qint64 ref = 10;
    for (const test::NamedPicture& copy : test::copiesOf(original))
        records.push_back(record(ref++, dir.write(copy.name, copy.bytes), 3));
    Search search;
    const TagPlan plan = search.run(records);
    ASSERT_EQ(plan.groupCount(), 1u);
    EXPECT_EQ(plan.kept(0).ref, 1);
    EXPECT_EQ(test::plannedRefs(plan), (QList<qint64>{10, 11, 12, 13, 14}));
}

// Below a reference folder a copy with fewer pixels is kept, and another
// copy there is never tagged.
TEST(SimilarPictures, AReferenceFoldersCopyIsKeptBeforeMorePixels)
{
    const test::TempDir dir;
    const QImage original = test::scene(1, QSize(1024, 768));
    std::vector<RecordInput> records;
    records.push_back(record(1, dir.write("original.jpg", test::encodeJpeg(original)), 1));
    // 11 (half size) and 12 (recompressed) lie below the reference folder.
    qint64 ref = 10;
    for (const test::NamedPicture& copy : test::copiesOf(original)) {
        const QString folder = ref == 11 || ref == 12 ? "reference/" : "";
        records.push_back(record(ref, dir.write(folder + copy.name, copy.bytes), 2));
        ++ref;
    }
    CountingPictureReader reader;
    FingerprintCache cache({});
    WorkProgress progress;
    const TagPlan plan = planSimilar(records, reader, cache, progress, ReferenceFolders({dir.path() + "reference"}));
    ASSERT_EQ(plan.groupCount(), 1u);
    EXPECT_EQ(plan.kept(0).ref, 12); // of the two, the one with more pixels
    EXPECT_EQ(test::plannedRefs(plan), (QList<qint64>{1, 10, 13, 14}));
    ASSERT_EQ(plan.leftAloneIn(0).size(), 1u);
    EXPECT_EQ(plan.leftAloneIn(0).front().ref, 11);
    ASSERT_EQ(plan.looks.size(), 1u);
    EXPECT_GE(plan.looks[0].bitsApart, 0);
    EXPECT_LE(plan.looks[0].bitsApart, SimilarThreshold);
    EXPECT_GE(plan.looks[0].worstTile, 0);
    EXPECT_LT(plan.looks[0].worstTile, 255);
}

// A real photo (scikit-image's coffee, from Debian's python3-skimage) and its
// versions: the copies are tagged, the other pictures are not.
TEST(SimilarPictures, TagsTheCopiesOfARealPhotoAndNoneOfItsOtherVersions)
{
    const QImage photo(QStringLiteral(FOTARIUM_TEST_DATA "/coffee.jpg"));
    ASSERT_FALSE(photo.isNull());
    const QRect frame(3, 2, photo.width() - 12, photo.height() - 8);
    const QImage original = photo.copy(frame);
    const test::TempDir dir;
    const struct {
        qint64 ref;
        const char* name;
        QByteArray bytes;
    } versions[] = {
        // Kept as the largest file among those with the most pixels.
        {1, "original.jpg", test::encodeJpeg(original, {.quality = 97})},
        {10, "half size.jpg", test::encodeJpeg(original.scaled(original.size() / 2, Qt::IgnoreAspectRatio,
                                                                Qt::SmoothTransformation), {.quality = 90})},
        {11, "saved again.jpg", test::encodeJpeg(original, {.quality = 75})},
        {12, "brighter.jpg", test::encodeJpeg(test::brighter(original, 1.05), {.quality = 92})},
        {20, "black and white.jpg", test::encodeJpeg(original.convertToFormat(QImage::Format_Grayscale8), {.quality = 92})},
        {21, "recoloured.jpg", test::encodeJpeg(test::recoloured(original), {.quality = 92})},
        {22, "mirror image.jpg", test::encodeJpeg(original.mirrored(true, false), {.quality = 92})},
        {23, "next frame.jpg", test::encodeJpeg(photo.copy(frame.translated(6, 3)), {.quality = 92})},
    };
    std::vector<RecordInput> records;
    for (const auto& version : versions)
        records.push_back(record(version.ref, dir.write(version.name, version.bytes), version.ref == 1 ? 1 : 2));
    Search search;
    const TagPlan plan = search.run(records);
    ASSERT_EQ(plan.groupCount(), 1u);
    EXPECT_EQ(plan.kept(0).ref, 1);
    EXPECT_EQ(test::plannedRefs(plan), (QList<qint64>{10, 11, 12}));
}

TEST(SimilarPictures, SecondRunReadsOnlyWhatItConfirmsAndWhatChanged)
{
    const PictureTree tree;
    const QString cacheFile = tree.dir.path() + "cache/Fingerprints.db";
    const TagPlan first = Search(cacheFile).run(tree.records);

    Search second(cacheFile);
    EXPECT_EQ(test::plannedRefs(second.run(tree.records)), test::plannedRefs(first));
    for (const QString name : {"other 2.jpg", "truncated.jpg", "corrupt.jpg"})
        EXPECT_EQ(second.reader.readsOf(tree.file(name)), 0) << name.toStdString();
    // Every picture near another is read once for the closer look.
    for (const QString name : {"half size.jpg", "burst pan 3%.jpg"})
        EXPECT_EQ(second.reader.readsOf(tree.file(name)), 1) << name.toStdString();

    QFile::remove(tree.file("other 2.jpg"));
    tree.dir.write("other 2.jpg", test::encodeJpeg(test::scene(3, QSize(1024, 768))));
    Search third(cacheFile);
    third.run(tree.records);
    EXPECT_EQ(third.reader.readsOf(tree.file("other 2.jpg")), 1);
}

// A cancel ends the picture being read too; that picture is not remembered
// as unreadable, so that the next search reads it.
TEST(SimilarPictures, CancelPlansNothingAndRemembersNoCutReadAsUnreadable)
{
    const PictureTree tree;
    const QString cacheFile = tree.dir.path() + "cache/Fingerprints.db";
    Search search(cacheFile);
    QString cut;
    search.reader.onRead = [&](const QString& file) {
        if (!search.progress.cancelled.exchange(true))
            cut = file;
    };
    const TagPlan plan = search.run(tree.records);
    EXPECT_TRUE(plan.cancelled);
    EXPECT_EQ(plan.groupCount(), 0u);

    Search next(cacheFile);
    EXPECT_EQ(test::plannedRefs(next.run(tree.records)), test::plannedRefs(Search().run(tree.records)));
    EXPECT_GE(next.reader.readsOf(cut), 1) << cut.toStdString();
}

TEST(SimilarPictures, AFileChangedOrGoneDuringTheRunIsNotTagged)
{
    const PictureTree tree;
    Search search;
    bool acted = false;
    // When the closer look begins (the second read of the original, the
    // first in the order of priority), half size.jpg is replaced and
    // turned.jpg removed.
    search.reader.onRead = [&](const QString& file) {
        if (file == tree.file("original.jpg") && !acted && search.reader.readsOf(file) == 1) {
            acted = true;
            tree.dir.write("half size.jpg", "changed");
            QFile::remove(tree.file("turned.jpg"));
        }
    };
    const TagPlan plan = search.run(tree.records);
    EXPECT_TRUE(acted);
    EXPECT_EQ(test::plannedRefs(plan), (QList<qint64>{10, 12, 14}));
}

TEST(SimilarPictures, AFifoPutInAPicturesPlaceIsUnreadableAndNeverWaitedFor)
{
    const PictureTree tree;
    Search search;
    const QString swapped = tree.file("half size.jpg");
    // After the survey, before the picture is read: a plain open would wait
    // for a writer for ever.
    search.reader.onRead = [&](const QString& file) {
        if (file == swapped && search.reader.readsOf(file) == 0) {
            QFile::remove(swapped);
            ASSERT_EQ(::mkfifo(QFile::encodeName(swapped).constData(), 0644), 0);
        }
    };
    const TagPlan plan = search.run(tree.records);
    EXPECT_EQ(test::plannedRefs(plan), (QList<qint64>{10, 12, 13, 14}));
    EXPECT_EQ(plan.unreadableFiles, 4); // the truncated, corrupt and missing ones, and the fifo
}

} // namespace
} // namespace fotarium
