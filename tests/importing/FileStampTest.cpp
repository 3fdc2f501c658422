/*
 * Checks how a file's size and modification time are reduced to the values the catalogue stores.
 * The first two tests feed tables of limits and roundings to the pure conversions,
 * roundedKilobytes and catalogueTime. The last goes through the disk with readFileStamp and
 * expects the same roundings, or an Error where no stamp can be made.
 */
#include "core/Error.h"
#include "importing/FileStamp.h"
#include "support/CommandTesting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace fotarium {
namespace {

TEST(FileStamp, RoundsSizesToKilobytesOf1000)
{
    struct Case { qint64 bytes; double kilobytes; };
    // Halves round up, and from 100'000 kilobytes on only five significant digits stay:
    // 100'005'000 bytes are 100'005 kilobytes and become 100'010, while 123'456'789 bytes become
    // 123'460.
    const Case cases[] = {
        {0, 0}, {499, 0}, {500, 1}, {1499, 1}, {1500, 2},
        {99'999'499, 99'999}, {99'999'500, 100'000},
        {100'004'999, 100'000}, {100'005'000, 100'010},
        {123'456'789, 123'460}, {9'876'543'210, 9'876'500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundedKilobytes(c.bytes), c.kilobytes) << c.bytes << " bytes";
}

TEST(FileStamp, KeepsLocalTimesAtTwoSecondsWithin1980To2107)
{
    struct Case { QDateTime modified; std::optional<QDateTime> stored; };
    const auto at = [](int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); };
    // Odd seconds go down to the even one, so 37 becomes 36. A year outside the range gives no
    // value rather than the nearest limit.
    const Case cases[] = {
        {at(2014, 7, 12, 10, 15, 37), at(2014, 7, 12, 10, 15, 36)},
        {at(2014, 7, 12, 10, 15, 36), at(2014, 7, 12, 10, 15, 36)},
        {at(2014, 7, 12, 0, 0, 1), at(2014, 7, 12, 0, 0, 0)},
        {at(1980, 1, 1, 0, 0, 0), at(1980, 1, 1, 0, 0, 0)},
        {at(2107, 12, 31, 23, 59, 59), at(2107, 12, 31, 23, 59, 58)},
        {at(1979, 12, 31, 23, 59, 59), std::nullopt},
        {at(1975, 6, 1, 12, 0, 0), std::nullopt},
        {at(2108, 1, 1, 0, 0, 0), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalogueTime(c.modified.toSecsSinceEpoch()), c.stored) << c.modified.toString().toStdString();
}


TEST(FileStamp, ReadsAFileWithoutOpeningIt)
{
    test::TempDir dir;
    const QString file = dir.write(QStringLiteral("a.jpg"), QByteArray(1500, 'x'));
    test::setModified(file, QDateTime(QDate(2019, 5, 1), QTime(10, 15, 37)), 600'000'000);
    const FileStamp stamp = readFileStamp(file);
    EXPECT_EQ(stamp.modified, QDateTime(QDate(2019, 5, 1), QTime(10, 15, 36)));
    EXPECT_EQ(stamp.kilobytes, 2);

    test::setModified(file, QDateTime(QDate(1975, 1, 1), QTime(12, 0)), 0);
    try {
        readFileStamp(file);
        ADD_FAILURE() << "a file of 1975 was read";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().contains(file)) << error.what();
    }
    EXPECT_THROW(readFileStamp(dir.path() + QStringLiteral("missing.jpg")), Error);
    // A folder exists and has a date, yet it is refused just like a missing file.
    EXPECT_THROW(readFileStamp(dir.path()), Error);
}

} // namespace
} // namespace fotarium
