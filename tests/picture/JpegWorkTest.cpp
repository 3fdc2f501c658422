#include "picture/JpegWork.h"
#include "picture/PictureDecoder.h"

#include "core/Error.h"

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

TEST(JpegWork, CountedFromTheMarkers)
{
    struct Case {
        const char* what;
        QByteArray jpeg;
        int scans;
        qint64 blocks, blockScans;
    };
    // 64 x 64 in 4:2:0 colour: 64 luma blocks and 16 of each chroma plane.
    // The standard progression's ten scans: DC twice over all 96 blocks, luma
    // four times (64), each chroma plane twice (16).
    const Case cases[] = {
        {"baseline, one interleaved scan", colour(false), 1, 96, 96},
        {"progressive", colour(true), 10, 96, 2 * 96 + 4 * 64 + 4 * 16},
        {"grey, 499 scans", encodeGreyProgressive(20, 12, 499), 499, 3 * 2, 499 * 3 * 2},
        {"cut after the frame header", colour(true).left(markerOffset(colour(true), 0xDA)), 0, 96, 0},
        {"not a JPEG", QByteArray("BM not a jpeg at all"), 0, 0, 0},
    };
    for (const Case& c : cases) {
        const JpegWork work = workOf(c.jpeg);
        EXPECT_EQ(work.scans, c.scans) << c.what;
        EXPECT_EQ(work.blocks, c.blocks) << c.what;
        EXPECT_EQ(work.blockScans, c.blockScans) << c.what;
    }
}

TEST(JpegWork, BudgetRefusesJustOverAndKeepsJustUnder)
{
    // A small 499-scan picture whose frame header declares a larger size: the
    // count goes by the declared size, and nothing is decoded.
    constexpr int Scans = 499, Columns = 1000; // 8000 pixels wide
    const QByteArray small = encodeGreyProgressive(16, 16, Scans);
    // The most rows of blocks that fit the budget, and one row more.
    const int fitting = int(JpegWorkBudget / (qint64(Scans) * Columns));
    struct Case {
        const char* what;
        int rows;
        bool refused;
    };
    for (const Case& c : {Case{"just under", fitting, false}, Case{"just over", fitting + 1, true}}) {
        const int rows = c.rows;
        const JpegWork work = workOf(withDeclaredSize(small, 8 * Columns, 8 * rows));
        ASSERT_EQ(work.blockScans, qint64(Scans) * Columns * rows) << c.what;
        ASSERT_EQ(work.blockScans > JpegWorkBudget, c.refused) << c.what;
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
                                                      "pixels in all, more than the %2 allowed")
                                           .arg(work.blockScans)
                                           .arg(JpegWorkBudget));
        }
    }
}

} // namespace
