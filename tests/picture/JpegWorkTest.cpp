#include "picture/JpegWork.h"
#include "picture/JpegDecoder.h"
#include "picture/PictureDecoder.h"

#include "core/Error.h"

#include "support/CraftedJpeg.h"
#include "support/JpegFixtures.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace fotarium;
using namespace fotarium::test;

namespace {

JpegWork workOf(QByteArray jpeg)
{
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(5);
    const JpegWork work = countJpegWork(buffer);
    EXPECT_EQ(buffer.pos(), 5); // left where it was
    return work;
}

QImage flat(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(90, 120, 150));
    return image;
}

QByteArray colour(bool progressive)
{
    JpegOptions options;
    options.progressive = progressive;
    return encodeJpeg(flat(64, 64), options);
}

// An APP0 segment of four bytes whose length field says 0 or 1: libjpeg
// reads on right after the length, a walk that trusted it would skip on.
QByteArray withShortSegment(const QByteArray& jpeg, int length)
{
    QByteArray bytes = jpeg;
    bytes.insert(2, QByteArray("\xFF\xE0\x00", 3) + char(length));
    return bytes;
}

// A first scan makes every coefficient nonzero; 497 refinements then each
// read a correction bit for all 63 of them in every block.
QByteArray refinementBomb(int width, int height)
{
    return craftGreyProgressive(width, height, {{0, 0, 0, 0}, {1, 63, 0, 1}, {1, 63, 1, 0, 497}});
}

TEST(JpegWork, CountedFromTheMarkers)
{
    struct Case {
        const char* what;
        QByteArray jpeg;
        int scans;
        qint64 blocks, blockScans, refiningBlockScans;
        const char* uncountable;
    };
    // 64 x 64 in 4:2:0 colour: 64 luma blocks and 16 of each chroma plane.
    // The standard progression's ten scans: DC twice over all 96 blocks, luma
    // four times (64), each chroma plane twice (16); the second of each refines.
    // encodeGreyProgressive's 435 refinements: 7 of the DC coefficient.
    const Case cases[] = {
        {"baseline, one interleaved scan", colour(false), 1, 96, 96, 0, ""},
        {"progressive", colour(true), 10, 96, 2 * 96 + 4 * 64 + 4 * 16, 2 * 64 + 2 * 16, ""},
        {"grey, 499 scans", encodeGreyProgressive(20, 12, 499), 499, 3 * 2, 499 * 3 * 2, 428 * 3 * 2, ""},
        {"cut after the frame header", colour(true).left(markerOffset(colour(true), 0xDA)), 0, 96, 0, 0,
         "they end before the first scan"},
        {"not a JPEG", QByteArray("BM not a jpeg at all"), 0, 0, 0, 0, "they end before the first scan"},
        {"a segment of length 0", withShortSegment(colour(true), 0), 0, 0, 0, 0, "a segment gives its length as 0"},
        {"a segment of length 1", withShortSegment(colour(true), 1), 0, 0, 0, 0, "a segment gives its length as 1"},
    };
    for (const Case& c : cases) {
        const JpegWork work = workOf(c.jpeg);
        EXPECT_EQ(work.scans, c.scans) << c.what;
        EXPECT_EQ(work.blocks, c.blocks) << c.what;
        EXPECT_EQ(work.blockScans, c.blockScans) << c.what;
        EXPECT_EQ(work.refiningBlockScans, c.refiningBlockScans) << c.what;
        EXPECT_EQ(work.uncountable.toStdString(), c.uncountable) << c.what;
    }
}

TEST(JpegWork, BudgetRefusesJustOverAndKeepsJustUnder)
{
    // A small 499-scan picture whose frame header declares a larger size: the
    // count goes by the declared size, and nothing is decoded.
    constexpr int Scans = 499, Columns = 1000; // 8000 pixels wide
    const QByteArray small = encodeGreyProgressive(16, 16, Scans);
    // The most rows of blocks that fit the budget, and one row more.
    const qint64 rowCost = workOf(withDeclaredSize(small, 8 * Columns, 8)).cost();
    const int fitting = int(JpegWorkBudget / rowCost);
    struct Case {
        const char* what;
        int rows;
        bool refused;
    };
    for (const Case& c : {Case{"just under", fitting, false}, Case{"just over", fitting + 1, true}}) {
        const int rows = c.rows;
        const JpegWork work = workOf(withDeclaredSize(small, 8 * Columns, 8 * rows));
        ASSERT_EQ(work.blockScans, qint64(Scans) * Columns * rows) << c.what;
        ASSERT_EQ(work.cost(), rowCost * rows) << c.what;
        ASSERT_EQ(work.cost() > JpegWorkBudget, c.refused) << c.what;
        QByteArray jpeg = withDeclaredSize(small, 8 * Columns, 8 * rows);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::ReadOnly);
        if (!c.refused) {
            EXPECT_NO_THROW(checkJpegWork(work, QStringLiteral("/photos/under.jpg"))) << c.what;
            continue;
        }
        try {
            readPicture(buffer, QStringLiteral("/photos/over.jpg"), QSize(858, 572));
            ADD_FAILURE() << "decoded " << c.what;
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Cannot load the picture /photos/over.jpg: decoding it would "
                                                      "take too long: its 499 scans pass over %1 blocks of 8 x 8 "
                                                      "pixels in all, a pass that refines AC coefficients counted "
                                                      "%2 times, more than the %3 allowed")
                                           .arg(work.cost())
                                           .arg(RefinementWeight)
                                           .arg(JpegWorkBudget));
        }
    }
}

// What libjpeg would decode but the walk cannot count, and what the budget
// refuses only by the weight of its refinements, are refused before libjpeg
// begins any scan.
TEST(JpegWork, RefusedBeforeAnyScanIsDecoded)
{
    // 100,000 blocks: 499 scans pass over 49.9 million, under the budget
    // unweighted; the 497 refinements weigh it over.
    const QByteArray bomb = withDeclaredSize(refinementBomb(16, 16), 8000, 800);
    ASSERT_LT(workOf(bomb).blockScans, JpegWorkBudget);
    struct Case {
        const char* what;
        QByteArray jpeg;
        const char* reason; // empty: decoded
    };
    const Case cases[] = {
        {"an ordinary progressive picture", colour(true), ""},
        {"a segment of length 0", withShortSegment(colour(true), 0),
         "its markers cannot be read the way the decoder reads them: a segment gives its length as 0"},
        {"a segment of length 1 before many scans", withShortSegment(encodeGreyProgressive(64, 64, 499), 1),
         "its markers cannot be read the way the decoder reads them: a segment gives its length as 1"},
        {"refinements", bomb, "decoding it would take too long"},
    };
    for (const Case& c : cases) {
        QByteArray jpeg = c.jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::ReadOnly);
        const qint64 scansBefore = jpegScansBegun();
        try {
            readPicture(buffer, QStringLiteral("/photos/hostile.jpg"), QSize(858, 572));
            EXPECT_EQ(*c.reason, '\0') << c.what << " was decoded";
            EXPECT_GT(jpegScansBegun(), scansBefore) << c.what;
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot load the picture /photos/hostile.jpg: ")
                                                   + QLatin1String(c.reason)))
                << c.what << ": " << error.message().toStdString();
            EXPECT_NE(*c.reason, '\0') << c.what;
            EXPECT_EQ(jpegScansBegun(), scansBefore) << c.what;
        }
    }
}

} // namespace
