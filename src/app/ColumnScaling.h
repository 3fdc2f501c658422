// How the Search grid's columns follow the window's width.
#pragma once

namespace fotarium {

// The new width of a column when the window goes from lastWidth to width:
// in floating point, rounded to the nearest pixel, halves away from zero.
// Unchanged while lastWidth is 0 (before the window was first shown).
int scaledColumnWidth(int columnWidth, int width, int lastWidth);

} // namespace fotarium
