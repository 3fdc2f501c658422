/*
 * Runs ReadJpegSize over JPEG streams put together in memory and checks the width and height it
 * reports, or that it fails and leaves both outputs alone. Small builders make segments and frame
 * headers with big-endian lengths, and a table joins them into whole and damaged pictures, one
 * test per row. A last test covers the overload that takes a file name.
 */
#include "picture/ReadJpegSize.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <optional>

using namespace fotarium;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    // The list holds int because 0xFF does not fit a signed char and would be refused as
    // narrowing; the cast keeps the low eight bits.
    for (int v : values)
        result.append(char(v));
    return result;
}

const QByteArray Soi = bytes({0xFF, 0xD8});

// A segment with its 2-byte length and a body of zeros.
QByteArray segment(int code, int bodyLength)
{
    // The length counts its own two bytes but not the marker: a body of 5000 gives 5002, written
    // as 13 8A.
    const int length = bodyLength + 2;
    return bytes({0xFF, code, length >> 8, length & 0xFF}) + QByteArray(bodyLength, '\0');
}

// A frame header: length 17, precision 8, height, width, three components.
QByteArray frame(int code, int width, int height)
{
    // Height comes before width in the stream, the reverse of the parameters; 4000 is written as
    // 0F A0. These ten bytes and the nine below make 19: the 2-byte marker and the 17 the length
    // claims.
    return bytes({0xFF, code, 0, 17, 8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 3})
        + QByteArray(9, '\x11');
}

const QByteArray Tail = segment(0xDA, 12); // something after the frame header

struct Case {
    // Also the suffix of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    QByteArray data;
    std::optional<std::pair<int, int>> size; // width, height; none: fails
};

// googletest finds this by the argument's type and prints the name for a failed row instead of a
// dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ReadJpegSizeTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReadJpegSizeTest, ReadsTheFirstFrameHeaderOnly)
{
    const Case& c = GetParam();
    QBuffer buffer;
    buffer.setData(c.data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // No row expects -7, so a write to an output on failure shows.
    qint32 width = -7, height = -7;
    const bool found = ReadJpegSize(buffer, width, height);
    if (c.size) {
        EXPECT_TRUE(found);
        EXPECT_EQ(width, c.size->first);
        EXPECT_EQ(height, c.size->second);
    } else {
        EXPECT_FALSE(found);
        EXPECT_EQ(width, -7) << "outputs are written only on success";
        EXPECT_EQ(height, -7);
    }
}

// Eleven bytes with the frame marker code at offset 3: one more byte puts
// that code at size - 9, the last offset examined.
const QByteArray AtLimit = Soi + frame(0xC0, 4000, 3000).left(9);

// LengthEndsExactlyAtTheEnd has 2 + 4 + 28 = 34 bytes: its length field at offset 4 says 30, so
// the next marker would start at 34, just past the data. In FillBytesBeforeAMarker, mid(1) drops
// the segment's own FF, as the three before it already lead in the code E0.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadJpegSizeTest,
    ::testing::Values(
        Case{"App0AndApp1BeforeSof0", Soi + segment(0xE0, 14) + segment(0xE1, 5000) + segment(0xDB, 65) + frame(0xC0, 4000, 3000) + Tail, {{4000, 3000}}},
        Case{"ProgressiveSof2", Soi + segment(0xE0, 14) + frame(0xC2, 3000, 4000) + Tail, {{3000, 4000}}},
        Case{"ExtendedSof1", Soi + frame(0xC1, 17, 9) + Tail, {{17, 9}}},
        Case{"LosslessSof3", Soi + frame(0xC3, 640, 480) + Tail, {{640, 480}}},
        Case{"FillBytesBeforeAMarker", Soi + bytes({0xFF, 0xFF, 0xFF}) + segment(0xE0, 14).mid(1) + bytes({0xFF, 0xFF}) + frame(0xC0, 320, 240) + Tail, {{320, 240}}},
        Case{"StandaloneMarkersAreStepped", Soi + bytes({0xFF, 0x01, 0xFF, 0xD0, 0xFF, 0xD7}) + frame(0xC0, 5, 6) + Tail, {{5, 6}}},
        Case{"HeightZeroIsStillAFrame", Soi + frame(0xC0, 640, 0) + Tail, {{640, 0}}},
        Case{"EightBytes", Soi + frame(0xC0, 4000, 3000).left(6), std::nullopt},
        Case{"Empty", QByteArray(), std::nullopt},
        Case{"NoStartOfImage", bytes({0xFF, 0xD9}) + frame(0xC0, 4000, 3000) + Tail, std::nullopt},
        Case{"SegmentLengthZero", Soi + bytes({0xFF, 0xE0, 0, 0}) + frame(0xC0, 4000, 3000) + Tail, std::nullopt},
        Case{"SegmentLengthOne", Soi + bytes({0xFF, 0xE0, 0, 1}) + frame(0xC0, 4000, 3000) + Tail, std::nullopt},
        Case{"LengthSkipsPastTheEnd", Soi + bytes({0xFF, 0xE1, 0x7F, 0xFF}) + frame(0xC0, 4000, 3000) + Tail, std::nullopt},
        Case{"LengthEndsExactlyAtTheEnd", Soi + bytes({0xFF, 0xE1, 0, 30}) + QByteArray(28, '\0'), std::nullopt},
        Case{"OnlySof5", Soi + frame(0xC5, 4000, 3000) + Tail, std::nullopt},
        Case{"OnlySof9Arithmetic", Soi + frame(0xC9, 4000, 3000) + Tail, std::nullopt},
        Case{"Sof9ThenSof0", Soi + frame(0xC9, 1, 1) + frame(0xC0, 4000, 3000) + Tail, {{4000, 3000}}},
        Case{"NoLeadInAfterSegment", Soi + segment(0xE0, 14) + bytes({0x00}) + frame(0xC0, 4000, 3000) + Tail, std::nullopt},
        Case{"FrameHeaderEndsAtTheLimit", AtLimit + bytes({3}), {{4000, 3000}}},
        Case{"FrameHeaderOneByteShort", AtLimit, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ReadJpegSizeFile, MissingFileFails)
{
    qint32 width = -7, height = -7;
    EXPECT_FALSE(ReadJpegSize(QStringLiteral("/nonexistent/picture.jpg"), width, height));
    EXPECT_EQ(width, -7);
}

} // namespace
