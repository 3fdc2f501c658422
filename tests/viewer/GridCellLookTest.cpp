#include "viewer/GridCellLook.h"

#include <gtest/gtest.h>

using namespace fotarium;

TEST(GridCellLook, RowsAlternateAndTheCurrentRowStandsOut)
{
    const QColor column(255, 255, 187), alternate(202, 202, 255), highlight(0, 255, 0);
    const GridColours colours{column, alternate, highlight};
    struct Case {
        CellState state;
        CellLook expected;
    };
    const Case cases[] = {
        {{1, false, false}, {alternate, false}},
        {{2, false, false}, {column, false}},
        {{3, false, false}, {alternate, false}},
        {{4, true, false}, {highlight, true}},  // the current record's row
        {{5, true, false}, {highlight, true}},  // highlight wins over the alternate colour
        {{2, false, true}, {highlight, true}},  // the focused cell
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellLook(c.state, colours), c.expected) << "record " << c.state.recNo;
}

TEST(GridCellLook, TheMarkedColumnShowsOnEvenRowsOnly)
{
    // The current column's own background is the highlight; odd rows still
    // take the alternate colour over it.
    const QColor alternate(202, 202, 255), highlight(0, 255, 0);
    const GridColours marked{highlight, alternate, highlight};
    EXPECT_EQ(cellLook({1, false, false}, marked).background, alternate);
    EXPECT_EQ(cellLook({2, false, false}, marked).background, highlight);
    EXPECT_FALSE(cellLook({2, false, false}, marked).bold);
}
