/*
 * Chooses a cell's colour and weight, testing for the highlight first so that it wins over the
 * alternation of rows.
 */
#include "viewer/GridCellLook.h"

namespace fotarium {

CellLook cellLook(const CellState& state, const GridColours& colours)
{
    if (state.currentRecord || state.focusedOrSelected)
        return {colours.highlight, true};
    return {state.recNo % 2 == 1 ? colours.alternate : colours.column, false};
}

} // namespace fotarium
