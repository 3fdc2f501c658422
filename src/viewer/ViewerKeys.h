// What the keys and the mouse wheel do while the picture is shown full screen,
// and where the picture goes there: plain functions that the full-screen view
// and the window wire.
#pragma once

#include <QRect>
#include <QSize>
#include <Qt>

namespace fotarium {

class Dataset;

enum class ViewerStep { None, Next, Prior, First, Last, Leave };

// Right, Space and Page Down step forwards, Left, Backspace and Page Up back,
// Home and End go to the ends, Escape leaves. A key held with Ctrl, Alt,
// Shift or Meta does nothing, so that such combinations stay free.
ViewerStep fullScreenKeyStep(int key, Qt::KeyboardModifiers modifiers);

// Whole wheel notches (120 eighths of a degree each) in a turn, positive
// forwards (the wheel turned towards the user). A touchpad sends fractions of
// a notch: what is left over waits in pending for the next turn, and a turn
// the other way drops it.
int wheelNotches(int& pending, int angleDelta);

// Where the picture panel goes on a full screen of that size: a panel fitted
// to the screen's height (panelWidth wide, the picture's ratio), scaled down
// to the screen's width when wider, and centred.
QRect fullScreenPanel(int panelWidth, const QSize& screen);

// Moves the current record one step (Next, Prior, First or Last) with the
// dataset's own moves, so that the edge flags stay as the slideshow expects.
// True when another record became current; false at the edge of the list.
bool stepRecord(Dataset& pix, ViewerStep step);

} // namespace fotarium
