/*
 * Checks the text form of stored moments in both directions: storedDateTimeText writes it and
 * parseStoredDateTime reads it. The first test writes each moment and reads the text back, the
 * second covers texts that are only read, and the third compares written texts as plain strings.
 */
#include "catalogue/StoredDateTime.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace fotarium {
namespace {

TEST(StoredDateTime, WritesTheLongFormOrTheDateAloneAtMidnight)
{
    const struct {
        QDateTime moment;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2014, 7, 12), QTime(0, 0)), "2014-07-12"},
        {QDateTime(QDate(2014, 7, 12), QTime(0, 0, 0, 1)), "2014-07-12 00:00:00.001"},
        {QDateTime(QDate(2014, 7, 12), QTime(0, 0, 2)), "2014-07-12 00:00:02.000"},
        {QDateTime(QDate(999, 1, 2), QTime(23, 59, 59, 999)), "0999-01-02 23:59:59.999"},
        {QDateTime(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storedDateTimeText(c.moment), QLatin1String(c.text)) << c.text;
        // An invalid moment is written as an empty text, which the parser rejects, so there is
        // nothing to read back.
        if (c.moment.isValid()) {
            EXPECT_EQ(parseStoredDateTime(QLatin1String(c.text)), c.moment) << c.text;
        }
    }
}

TEST(StoredDateTime, ReadsTheFormWithoutMillisecondsAndRejectsOthers)
{
    EXPECT_EQ(parseStoredDateTime(QStringLiteral("2014-07-12 08:30:05")), QDateTime(QDate(2014, 7, 12), QTime(8, 30, 5)));
    for (const char* bad : {"", "2014-7-12", "2014-07-12T08:30:05", "2014-02-30", "2014-07-12 24:00:00",
                            "2014-07-12 08:30", "2014-07-12 08:30:05.5", "12/07/2014", "0000-01-01", "2014-07-1x"})
        EXPECT_FALSE(parseStoredDateTime(QLatin1String(bad))) << bad;
}

// Midnight is the case to watch: "2014-07-12" is the beginning of "2014-07-12 00:00:00.001", and a
// string sorts before any longer one that starts with it.
TEST(StoredDateTime, StoredTextsSortInTheOrderOfTime)
{
    const QDate day(2014, 7, 12);
    const QString texts[] = {
        storedDateTimeText(QDateTime(day.addDays(-1), QTime(23, 59, 59, 999))),
        storedDateTimeText(QDateTime(day, QTime(0, 0))),
        storedDateTimeText(QDateTime(day, QTime(0, 0, 0, 1))),
        storedDateTimeText(QDateTime(day, QTime(0, 0, 2))),
    };
    for (std::size_t i = 1; i < std::size(texts); ++i)
        EXPECT_LT(texts[i - 1], texts[i]);
}

} // namespace
} // namespace fotarium
