/*
 * Checks the text shown for a moment: the system locale's short date, then the time without its
 * zone, the date alone at midnight, and nothing for a null value.
 */
#include "core/DateTimeText.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace fotarium;

TEST(DateTimeText, ShortDateAndLongTimeWithoutTheZoneAndNoTimeAtMidnight)
{
    const QLocale locale = QLocale::system();
    const QDateTime afternoon(QDate(2014, 7, 12), QTime(14, 5, 36));
    const QString date = locale.toString(afternoon.date(), QLocale::ShortFormat);
    EXPECT_TRUE(displayDateTime(afternoon).startsWith(date + ' '));
    // The hour is left out, as it depends on the locale.
    EXPECT_TRUE(displayDateTime(afternoon).contains("05:36") || displayDateTime(afternoon).contains("5:36"));
    EXPECT_FALSE(displayDateTime(afternoon).contains(afternoon.timeZoneAbbreviation()));
    EXPECT_EQ(displayDateTime(QDateTime(QDate(2014, 7, 12), QTime(0, 0))), date);
    EXPECT_EQ(displayDateTime(QDateTime()), "");
}
