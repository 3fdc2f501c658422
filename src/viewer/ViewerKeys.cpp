/*
 * Turns full-screen keys and wheel turns into steps through a dataset, and works out where the
 * picture panel goes. fullScreenKeyStep() names the step and stepRecord() carries it out. Nothing
 * is remembered here: the caller keeps wheelNotches()'s pending from one turn to the next.
 */
#include "viewer/ViewerKeys.h"

#include "catalogue/Dataset.h"

namespace fotarium {

ViewerStep fullScreenKeyStep(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is let through, so that the keypad's arrows work like the others.
    if (modifiers & ~Qt::KeyboardModifiers(Qt::KeypadModifier))
        return ViewerStep::None;
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
        return ViewerStep::Next;
    case Qt::Key_Left:
    case Qt::Key_Backspace:
    case Qt::Key_PageUp:
        return ViewerStep::Prior;
    case Qt::Key_Home:
        return ViewerStep::First;
    case Qt::Key_End:
        return ViewerStep::Last;
    case Qt::Key_Escape:
        return ViewerStep::Leave;
    default:
        return ViewerStep::None;
    }
}

int wheelNotches(int& pending, int angleDelta)
{
    constexpr int notch = 120;
    if ((pending < 0 && angleDelta > 0) || (pending > 0 && angleDelta < 0))
        pending = 0;
    pending += angleDelta;
    // Division truncates towards zero, so the rest keeps its sign: 50 pending plus 100 makes 150,
    // which returns -1 and leaves 30.
    const int notches = pending / notch;
    pending -= notches * notch;
    // A wheel turned away from the user (a positive delta) goes back.
    return -notches;
}

QRect fullScreenPanel(int panelWidth, const QSize& screen)
{
    if (panelWidth <= 0 || screen.isEmpty())
        return QRect(QPoint(0, 0), screen);
    if (panelWidth <= screen.width())
        return QRect((screen.width() - panelWidth) / 2, 0, panelWidth, screen.height());
    // Multiplied in 64 bits before dividing: a panel 2000 wide on a 1000 by 800 screen becomes 400
    // high, with 200 above it.
    const int height = int(qint64(screen.height()) * screen.width() / panelWidth);
    return QRect(0, (screen.height() - height) / 2, screen.width(), height);
}

bool stepRecord(Dataset& pix, ViewerStep step)
{
    const int before = pix.currentRow();
    switch (step) {
    case ViewerStep::Next: pix.Next(); break;
    case ViewerStep::Prior: pix.Prior(); break;
    case ViewerStep::First: pix.First(); break;
    case ViewerStep::Last: pix.Last(); break;
    case ViewerStep::None:
    case ViewerStep::Leave:
        return false;
    }
    return pix.currentRow() != before;
}

} // namespace fotarium
