/*
 * Pins scaledColumnWidth() to column times new width over last width, with halves rounded up and a
 * last width of zero leaving the column as it is.
 */
#include "app/ColumnScaling.h"

#include <gtest/gtest.h>

using namespace fotarium;

TEST(ColumnScaling, WideningScalesEachColumnRoundingHalvesAwayFromZero)
{
    const int design[] = {36, 254, 261, 149, 56, 68};
    const int widened[] = {54, 381, 392, 224, 84, 102}; // 391.5 and 223.5 round up
    for (size_t i = 0; i < std::size(design); ++i)
        EXPECT_EQ(scaledColumnWidth(design[i], 1500, 1000), widened[i]) << design[i];
}

TEST(ColumnScaling, CasesAtTheEdges)
{
    struct Case {
        int column, width, lastWidth, expected;
    };
    // Of the ties tested here, only 74.5 tells rounding up from rounding to even, which would give
    // 74.
    const Case cases[] = {
        {100, 1500, 0, 100}, // before the first show nothing is scaled
        {100, 1000, 1000, 100},
        {149, 500, 1000, 75}, // 74.5 rounds up
        {3, 500, 1000, 2},    // 1.5 rounds up
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaledColumnWidth(c.column, c.width, c.lastWidth), c.expected);
}
