#include "SceneFixtures.h"
#include "core/Error.h"
#include "duplicates/FingerprintGroups.h"
#include "duplicates/SimilarPictures.h"
#include "picture/PictureLook.h"
#include "support/JpegFixtures.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace fotarium {
namespace {

// The fixture the threshold and the bound were chosen on: every copy is found
// and confirmed, no other photo is, burst frames included.
TEST(Fingerprint, FindsCopiesAndNoOtherPhoto)
{
    const test::TempDir dir;
    const QSize size(1024, 768);
    for (int seed : {1, 20, 40}) {
        const QImage original = test::scene(seed, size);
        const EighthPicture kept = decodeEighth(dir.write(QStringLiteral("%1/original.jpg").arg(seed), test::encodeJpeg(original)));
        const quint64 keptPrint = perceptualHash(kept.image);
        auto matches = [&](const test::NamedPicture& picture) {
            const EighthPicture other = decodeEighth(dir.write(QStringLiteral("%1/").arg(seed) + picture.name, picture.bytes));
            return hammingDistance(keptPrint, perceptualHash(other.image)) <= SimilarThreshold && looksAlike(kept, other);
        };
        for (const test::NamedPicture& copy : test::copiesOf(original))
            EXPECT_TRUE(matches(copy)) << seed << " " << copy.name.toStdString();
        for (const test::NamedPicture& other : test::otherPhotosThan(seed, size))
            EXPECT_FALSE(matches(other)) << seed << " " << other.name.toStdString();
    }
}

// The closer look alone, on the versions of a photo that keep its
// fingerprint near: a brighter copy is the same picture; black and white,
// other colours at the same brightness and a mirror image are not.
TEST(PictureLook, SeesBrightnessAsACopyAndColourOrMirroringAsAnotherPicture)
{
    const test::TempDir dir;
    const QImage original = test::scene(1, QSize(1024, 768));
    const EighthPicture kept = decodeEighth(dir.write("original.jpg", test::encodeJpeg(original)));
    const struct {
        const char* what;
        QImage picture;
        bool alike;
    } cases[] = {
        {"5 % brighter", test::brighter(original, 1.05), true},
        {"black and white", original.convertToFormat(QImage::Format_Grayscale8), false},
        {"red and blue swapped", original.rgbSwapped(), false},
        {"mirror image", original.mirrored(true, false), false},
    };
    for (const auto& c : cases) {
        const EighthPicture other = decodeEighth(dir.write(QString(c.what) + ".jpg", test::encodeJpeg(c.picture)));
        EXPECT_EQ(looksAlike(kept, other), c.alike) << c.what;
    }
}

// A photo without colour has no black-and-white version but itself: saved
// again in black and white it is a copy, though its colour version was not.
TEST(PictureLook, APhotoWithoutColourIsItsOwnBlackAndWhiteVersion)
{
    const test::TempDir dir;
    const QImage grey = QImage(QStringLiteral(FOTARIUM_TEST_DATA "/coffee.jpg"))
                            .convertToFormat(QImage::Format_Grayscale8)
                            .convertToFormat(QImage::Format_RGB32);
    const EighthPicture kept = decodeEighth(dir.write("grey in colour.jpg", test::encodeJpeg(grey)));
    const EighthPicture other = decodeEighth(
        dir.write("black and white.jpg", test::encodeJpeg(grey.convertToFormat(QImage::Format_Grayscale8), {.quality = 75})));
    EXPECT_TRUE(looksAlike(kept, other));
}

TEST(Fingerprint, DamagedPicturesHaveNone)
{
    const test::TempDir dir;
    const QImage scene = test::scene(1, QSize(256, 192));
    const QByteArray jpeg = test::encodeJpeg(scene);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    scene.save(&buffer, "PNG");
    for (const QByteArray& bytes : {jpeg.left(jpeg.size() / 2), png.left(png.size() / 2),
                                    QByteArray("\xFF\xD8 not a picture at all"), QByteArray("neither is this"),
                                    QByteArray()}) {
        const QString file = dir.write("damaged.jpg", bytes);
        EXPECT_THROW(decodeEighth(file), Error) << bytes.size();
    }
}

TEST(Fingerprint, AspectRatiosMustAgreeWithinOnePercent)
{
    const QImage grey(QSize(100, 75), QImage::Format_RGB32);
    const struct {
        QSize other;
        bool alike;
    } cases[] = {{{4000, 3000}, true}, {{4000, 3020}, true}, {{4000, 3040}, false}, {{3000, 4000}, false}};
    for (const auto& c : cases) {
        EighthPicture a{grey, QSize(4000, 3000), {}};
        EighthPicture b{grey, c.other, {}};
        a.image.fill(Qt::gray);
        b.image.fill(Qt::gray);
        EXPECT_EQ(looksAlike(a, b), c.alike) << c.other.width() << "x" << c.other.height();
    }
}

std::vector<std::pair<int, int>> pairsByComparingAll(const std::vector<quint64>& prints, int threshold)
{
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i < prints.size(); ++i) {
        for (std::size_t j = i + 1; j < prints.size(); ++j) {
            if (hammingDistance(prints[i], prints[j]) <= threshold)
                pairs.emplace_back(int(i), int(j));
        }
    }
    return pairs;
}

// Random fingerprints with clusters of near ones, as a collection of copies has them.
std::vector<quint64> clusteredPrints(int count)
{
    QRandomGenerator random(7);
    std::vector<quint64> prints;
    while (int(prints.size()) < count) {
        const quint64 base = random.generate64();
        prints.push_back(base);
        for (int near = random.bounded(4); near > 0; --near) {
            quint64 copy = base;
            for (int flips = random.bounded(12); flips > 0; --flips)
                copy ^= quint64(1) << random.bounded(64);
            prints.push_back(copy);
        }
    }
    return prints;
}

TEST(FingerprintGroups, FindsEveryNearPairOnce)
{
    const std::vector<quint64> prints = clusteredPrints(3000);
    const std::atomic<bool> cancelled{false};
    for (int threshold : {0, 3, 6, 9}) {
        std::vector<std::pair<int, int>> found = nearPairs(prints, threshold, cancelled);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, pairsByComparingAll(prints, threshold)) << threshold;
    }
}

TEST(FingerprintGroups, GroupsFromConfirmedPairsWithoutChainingOrKeepingANearMiss)
{
    const struct {
        const char* what;
        std::size_t count; // pictures, in the order of priority
        std::vector<std::pair<int, int>> confirmed;
        std::vector<std::vector<int>> groups; // kept first
    } cases[] = {
        {"the first keeps its partners", 4, {{0, 1}, {0, 2}, {1, 2}}, {{0, 1, 2}}},
        {"no chaining: 2 is confirmed with 1 only", 3, {{0, 1}, {1, 2}}, {{0, 1}}},
        {"one that fails with the first forms its own group", 4, {{0, 1}, {2, 3}}, {{0, 1}, {2, 3}}},
        // 0 is a near-miss taken for a copy of 1 only, while 1 is confirmed
        // with its three copies: 1 is kept, and 0 goes with it.
        {"a near-miss leaning on a family waits", 5, {{0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}},
         {{1, 0, 2, 3, 4}}},
        {"one confirmed with nothing joins no group", 3, {{1, 2}}, {{1, 2}}},
    };
    for (const auto& c : cases) {
        const FlatLists found = groupConfirmedPairs(c.count, c.confirmed);
        std::vector<std::vector<int>> groups;
        for (std::size_t group = 0; group < found.count(); ++group)
            groups.emplace_back(found.list(group).begin(), found.list(group).end());
        EXPECT_EQ(groups, c.groups) << c.what;
    }
}

} // namespace
} // namespace fotarium
