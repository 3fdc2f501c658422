/*
 * Checks how a picture is sized for the screen and for copying. The pure calculations,
 * fittedPanelWidth and sameScaleRects, run from tables of sizes. fitPicture and pictureForCopy
 * then run on real files, where the header reader, the orientation and the scaled decode have to
 * agree on one upright shape.
 */
#include "picture/PictureFitting.h"

#include "core/Error.h"

#include "support/JpegFixtures.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace fotarium;
using namespace fotarium::test;

namespace {

struct FitCase {
    const char* name;
    // The size as stored, before any turning, whereas decoded is already upright; only this one is
    // swapped for orientations that turn the picture.
    std::optional<QSize> header; // none: the header reader failed
    int orientation;
    QSize decoded;               // the decoded picture's full upright size
    int panelWidth;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FittingTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittingTest, PanelTakesThePicturesRatioAtHeight572)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(fittedPanelWidth(572, c.header, c.orientation, c.decoded), c.panelWidth);
}

// The width is height x ratio, rounded down: 572 x 3000 / 4000 is 429. A missing header or a
// header height of 0 falls back to the decoded size, which must not be turned a second time. 572 x
// 65535 is 37,486,020, so the last case has to stop at Qt's widget limit.
INSTANTIATE_TEST_SUITE_P(
    Table, FittingTest,
    ::testing::Values(
        FitCase{"Landscape", QSize(4000, 3000), 1, QSize(4000, 3000), 762},   // 762.67 truncated
        FitCase{"Portrait", QSize(3000, 4000), 1, QSize(3000, 4000), 429},
        FitCase{"SmallPictureIsEnlarged", QSize(320, 240), 1, QSize(320, 240), 762},
        FitCase{"ThreeToTwo", QSize(6000, 4000), 1, QSize(6000, 4000), 858},
        FitCase{"HeaderReadFailed", std::nullopt, 1, QSize(320, 240), 762},
        FitCase{"HeaderHeightZero", QSize(4000, 0), 1, QSize(3000, 4000), 429},
        FitCase{"Orientation6Turns", QSize(4000, 3000), 6, QSize(3000, 4000), 429},
        FitCase{"Orientation8Turns", QSize(4000, 3000), 8, QSize(3000, 4000), 429},
        FitCase{"Orientation3DoesNotTurn", QSize(4000, 3000), 3, QSize(4000, 3000), 762},
        FitCase{"FailedReadOfATurnedPicture", std::nullopt, 6, QSize(3000, 4000), 429},
        FitCase{"VeryWideIsCappedAtTheWidgetLimit", QSize(65535, 1), 1, QSize(65535, 1), 16777215}),
    [](const auto& test) { return std::string(test.param.name); });

// All pictures share one scale, the largest at which they fit side by side with the gap of 10
// between them, and are centred in the area. For the half-size copy, 1210 less the gap is 1200,
// shared by 4000 + 2000 pixels: a scale of 0.2. That gives 800 x 600 and 400 x 300, the smaller
// one (600 - 300) / 2 = 150 down. An area without room gives an empty list.
TEST(SameScaleRects, PicturesSideBySideKeepTheirSizesToEachOther)
{
    struct Case {
        const char* name;
        std::vector<QSize> sizes;
        QSize area;
        std::vector<QRect> rects;
    };
    const std::vector<Case> cases{
        {"one fills the height", {QSize(4000, 3000)}, QSize(1000, 600), {QRect(100, 0, 800, 600)}},
        {"one fills the width", {QSize(4000, 1000)}, QSize(1000, 600), {QRect(0, 175, 1000, 250)}},
        {"a half-size copy shows at half the size",
         {QSize(4000, 3000), QSize(2000, 1500)}, QSize(1210, 600), {QRect(0, 0, 800, 600), QRect(810, 150, 400, 300)}},
        {"a portrait and a landscape share the scale",
         {QSize(300, 400), QSize(400, 300)}, QSize(710, 400), {QRect(0, 0, 300, 400), QRect(310, 50, 400, 300)}},
        {"an unknown size counts as a square", {QSize(), QSize(1, 1)}, QSize(210, 100),
         {QRect(0, 0, 100, 100), QRect(110, 0, 100, 100)}},
        {"no room", {QSize(10, 10)}, QSize(0, 0), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameScaleRects(c.sizes, c.area, 10), c.rects) << c.name;
}

TEST(FitPicture, FromFiles)
{
    TempDir dir;
    // A BMP has no JPEG frame header: the decoded size gives the ratio.
    QImage bmp(320, 240, QImage::Format_RGB32);
    bmp.fill(Qt::darkCyan);
    const QString bmpFile = dir.path() + QStringLiteral("small.bmp");
    ASSERT_TRUE(bmp.save(bmpFile, "BMP"));
    FittedPicture fitted = fitPicture(bmpFile, 572);
    EXPECT_EQ(fitted.panelWidth, 762);
    // The panel is 572 high, but the picture keeps its own 240 rows: decoding never enlarges.
    EXPECT_EQ(fitted.picture.size(), QSize(320, 240));

    // Arithmetic coding has a frame header the reader does not take.
    JpegOptions arithmetic;
    arithmetic.arithmetic = true;
    const QString arithmeticFile = dir.write(QStringLiteral("arith.jpg"), encodeJpeg(quadrants(400, 300), arithmetic));
    EXPECT_EQ(fitPicture(arithmeticFile, 572).panelWidth, 762);

    // A photo taken upright: stored 1720 x 1144, Exif orientation 6.
    JpegOptions turned;
    turned.orientation = 6;
    const QString turnedFile = dir.write(QStringLiteral("turned.jpg"), encodeJpeg(quadrants(1720, 1144), turned));
    // The bound has to be turned along with the photo. Upright it is 1144 x 1720, and 1/8 would
    // give 143 x 215, too small for a panel of 190 x 286, so 1/4 is the smallest scale that covers
    // it.
    fitted = fitPicture(turnedFile, 286);
    EXPECT_EQ(fitted.panelWidth, 190);                 // 286 x 1144 / 1720
    EXPECT_EQ(fitted.picture.size(), QSize(286, 430)); // decoded at 1/4, upright

    EXPECT_THROW(fitPicture(dir.path() + QStringLiteral("vanished.jpg"), 572), Error);
}

TEST(PictureForCopy, FullResolutionFromTheFileElseAsShown)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("photo.jpg"), encodeJpeg(quadrants(1720, 1144)));
    const FittedPicture shown = fitPicture(file, 286);
    ASSERT_EQ(shown.picture.size(), QSize(430, 286));
    // The copy is decoded again from the file, so it has the full size although the panel held a
    // quarter-scale picture.
    EXPECT_EQ(pictureForCopy(file, shown.picture).size(), QSize(1720, 1144));

    ASSERT_TRUE(QFile::remove(file));
    // With the file gone, the copy falls back to the picture already shown, where fitPicture would
    // throw.
    EXPECT_EQ(pictureForCopy(file, shown.picture).size(), QSize(430, 286));
}

} // namespace
