/*
 * Checks that the Exif orientation of a JPEG is both read and applied. One table hands raw payload
 * bytes straight to exifOrientation, most of them damaged copies of a good payload. The other goes
 * the whole way: a picture of four coloured quadrants is encoded with an orientation tag, decoded
 * by readPicture, and sampled to see which colour landed in which corner.
 */
#include "picture/ExifOrientation.h"
#include "picture/PictureDecoder.h"

#include "support/JpegFixtures.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace fotarium;
using namespace fotarium::test;

namespace {

// Overwrites bytes instead of inserting them, so the offsets listed below stay valid and calls can
// be nested. The array is taken by value, which leaves the caller's payload as it was. The whole
// run of values must lie inside the array.
QByteArray patched(QByteArray bytes, qsizetype at, std::initializer_list<int> values)
{
    for (int v : values)
        bytes[at++] = char(v);
    return bytes;
}

// In exifPayload: TIFF header at 6, IFD0 at 14 (count), entries at 16 and 28;
// the orientation entry's type at 30, count at 32, value at 36.
struct ParseCase {
    const char* name;
    QByteArray payload;
    int orientation;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// ParseCase.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ExifParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ExifParseTest, ReadsOnlyWellFormedOrientationTags)
{
    EXPECT_EQ(exifOrientation(GetParam().payload), GetParam().orientation);
}

// The damaged payloads start from orientation 6, so a result of 1 shows that the tag was turned
// down. The wrapping offset is 0xFFFFFFFE: added to the TIFF header's 6 in 32 bits it gives 4,
// which looks like a valid position. The entry count case also changes the tag to 0x0113, since a
// walk that met the orientation tag first would stop before running past the end. Cutting at 37
// bytes keeps the value's first byte but not the whole entry.
INSTANTIATE_TEST_SUITE_P(
    Table, ExifParseTest,
    ::testing::Values(
        ParseCase{"LittleEndian", exifPayload(6, false), 6},
        ParseCase{"BigEndian", exifPayload(8, true), 8},
        ParseCase{"NotExif", QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 34), 1},
        ParseCase{"Empty", QByteArray(), 1},
        ParseCase{"HeaderOnly", QByteArray("Exif\0\0MM", 8), 1},
        ParseCase{"UnknownByteOrder", patched(exifPayload(6, false), 6, {'X', 'X'}), 1},
        ParseCase{"WrongMagic", patched(exifPayload(6, false), 8, {43, 0}), 1},
        ParseCase{"IfdOffsetPastTheEnd", patched(exifPayload(6, false), 10, {0xF0, 0, 0, 0}), 1},
        ParseCase{"IfdOffsetThatWrapsAround", patched(exifPayload(6, false), 10, {0xFE, 0xFF, 0xFF, 0xFF}), 1},
        ParseCase{"EntryCountPastTheEnd", patched(patched(exifPayload(6, false), 14, {0xFF, 0xFF}), 28, {0x13, 0x01}), 1},
        ParseCase{"TruncatedEntry", exifPayload(6, false).left(37), 1},
        ParseCase{"ValueOutOfRange", patched(exifPayload(6, false), 36, {9, 0}), 1},
        ParseCase{"ValueZero", patched(exifPayload(6, false), 36, {0, 0}), 1},
        ParseCase{"WrongType", patched(exifPayload(6, false), 30, {4, 0}), 1},
        ParseCase{"WrongCount", patched(exifPayload(6, false), 32, {2, 0, 0, 0}), 1}),
    [](const auto& test) { return std::string(test.param.name); });

// A 48 x 32 picture of quadrants, stored with each orientation: shown upright,
// its quadrants must land where a viewer that honours Exif puts them.
const QRgb R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), B = qRgb(0, 0, 255), W = qRgb(255, 255, 255);

struct TurnCase {
    int orientation;
    QSize size;
    QRgb topLeft, topRight, bottomLeft, bottomRight;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << "orientation " << c.orientation; }

class ExifTurnTest : public ::testing::TestWithParam<TurnCase> {};

void expectNear(QRgb actual, QRgb expected, const char* where)
{
    // The wide tolerance allows for JPEG loss; the quadrant colours differ by 255 in at least one
    // channel, so a swapped corner still fails.
    EXPECT_NEAR(qRed(actual), qRed(expected), 40) << where;
    EXPECT_NEAR(qGreen(actual), qGreen(expected), 40) << where;
    EXPECT_NEAR(qBlue(actual), qBlue(expected), 40) << where;
}

TEST_P(ExifTurnTest, ShowsThePictureUpright)
{
    const TurnCase& c = GetParam();
    JpegOptions options;
    options.orientation = c.orientation;
    // Even orientations are written big-endian and odd ones little-endian, so both byte orders
    // pass through the full decoder.
    options.bigEndianExif = c.orientation % 2 == 0;
    QBuffer file;
    file.setData(encodeJpeg(quadrants(48, 32), options));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    const DecodedPicture picture = readPicture(file, QStringLiteral("turned.jpg"));
    EXPECT_EQ(picture.orientation, c.orientation);
    ASSERT_EQ(picture.image.size(), c.size);
    EXPECT_EQ(picture.fullSize, c.size);
    // Samples the middle of each quadrant, away from the edges where compression blends colours:
    // for 48 x 32 the points are at x 12 and 36, y 8 and 24.
    const int w = c.size.width(), h = c.size.height();
    expectNear(picture.image.pixel(w / 4, h / 4), c.topLeft, "top left");
    expectNear(picture.image.pixel(3 * w / 4, h / 4), c.topRight, "top right");
    expectNear(picture.image.pixel(w / 4, 3 * h / 4), c.bottomLeft, "bottom left");
    expectNear(picture.image.pixel(3 * w / 4, 3 * h / 4), c.bottomRight, "bottom right");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExifTurnTest,
    ::testing::Values(
        TurnCase{1, {48, 32}, R, G, B, W},  // as stored
        TurnCase{2, {48, 32}, G, R, W, B},  // mirrored left to right
        TurnCase{3, {48, 32}, W, B, G, R},  // upside down
        TurnCase{4, {48, 32}, B, W, R, G},  // mirrored top to bottom
        TurnCase{5, {32, 48}, R, B, G, W},  // mirrored across the main diagonal
        TurnCase{6, {32, 48}, B, R, W, G},  // turned a quarter clockwise
        TurnCase{7, {32, 48}, W, G, B, R},  // mirrored across the other diagonal
        TurnCase{8, {32, 48}, G, W, R, B}), // turned a quarter anticlockwise
    [](const auto& test) { return "Orientation" + std::to_string(test.param.orientation); });

} // namespace
