/*
 * Checks how the system version and the memory size are turned into text, with fixed inputs and
 * exact results, and then that the values read from the running machine are plausible. The figures
 * of the machine itself vary, so those checks use a pattern or a lower limit.
 */
#include "help/SystemInfo.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace fotarium;

TEST(SystemInfo, OsTextTakesTheFormatOfItsPlatform)
{
    struct Case {
        OsVersion version;
        const char* expected;
    };
    // For Windows 95 only the low 16 bits of the build number are printed: 0x040A0AFA gives
    // 0x0AFA, which is 2810. The last two rows show that other platforms print neither build nor
    // service pack.
    const Case cases[]{
        {{platformWindowsNT, {}, 6, 1, 7601, QStringLiteral("Service Pack 1")},
         "Windows NT 6.1 (Build 7601: Service Pack 1)"},
        {{platformWindowsNT, {}, 6, 1, 7601, {}}, "Windows NT 6.1 (Build 7601)"},
        {{platformWindows95, {}, 4, 10, 0x040A0AFA, {}}, "Windows 95 4.10 (Build 2810)"},
        {{platformOther, QStringLiteral("Windows"), 3, 10, 511, QStringLiteral("ignored")}, "Windows 3.10"},
        {{platformOther, QStringLiteral("Linux"), 6, 1, 0, {}}, "Linux 6.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(osText(c.version), QString::fromLatin1(c.expected));
}

TEST(SystemInfo, RunningKernelReadsAsItsNameAndVersion)
{
    const OsVersion version = currentOsVersion();
    EXPECT_EQ(version.platformId, platformOther);
    EXPECT_EQ(version.otherName, QStringLiteral("Linux"));
    EXPECT_TRUE(osText(version).contains(QRegularExpression(QStringLiteral("^Linux \\d+\\.\\d+$"))))
        << osText(version).toStdString();
}

TEST(SystemInfo, MemoryFigureIsWholeKilobytesInGroupsOfThree)
{
    struct Case {
        quint64 bytes;
        QLocale locale;
        const char* expected;
    };
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Bytes are divided by 1024 and the rest is dropped: 1024 * 999 + 1023 is still 999 KB. The
    // grouping sign comes from the locale, a comma in English and a point in German.
    const Case cases[]{
        {16709853184ull, english, "16,318,216 KB"},
        {16709853184ull, german, "16.318.216 KB"},
        {5ull << 30, english, "5,242,880 KB"}, // beyond what a 32-bit count could hold
        {(1ull << 32) - 1, english, "4,194,303 KB"},
        {1023, english, " KB"},        // under a kilobyte: no digit, as "#,###" prints zero
        {1024 * 999 + 1023, english, "999 KB"},
        {1024 * 1000, english, "1,000 KB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(memoryText(c.bytes, c.locale), QString::fromLatin1(c.expected)) << c.bytes;
    EXPECT_GT(totalPhysicalMemory(), 1ull << 20);
}
