// How one data cell of a catalogue grid looks: the colour rules of the grids as
// a plain function, so they can be checked without painting.
#pragma once

#include <QColor>

namespace fotarium {

struct CellLook {
    QColor background;
    bool bold = false;
    bool operator==(const CellLook&) const = default;
};

struct CellState {
    int recNo = 1;                // 1-based position of the cell's record in the present order
    bool currentRecord = false;   // the cell lies in the current record's row
    bool focusedOrSelected = false;
};

struct GridColours {
    QColor column;     // the column's own background
    QColor alternate;  // odd record numbers
    QColor highlight;  // the current record's row and the focused cell
};

// Odd record numbers take the alternate colour over the column's; the current
// record's row and the focused or selected cell take the highlight, in bold.
CellLook cellLook(const CellState& state, const GridColours& colours);

} // namespace fotarium
