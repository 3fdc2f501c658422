/*
 * Works out a centred position for a window and brings an open window forward.
 */
#include "app/WindowPlacement.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace fotarium {

QPoint centredFramePosition(const QSize& frame, const QRect& available)
{
    // A frame 1200 wide in an area 800 wide gives -200, which becomes 0.
    return {available.left() + std::max(0, (available.width() - frame.width()) / 2),
            available.top() + std::max(0, (available.height() - frame.height()) / 2)};
}

void bringToFront(QWidget& window)
{
    // Clears only the minimised flag, so a maximised window stays maximised.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->raise();
        box->activateWindow();
    }
}

} // namespace fotarium
