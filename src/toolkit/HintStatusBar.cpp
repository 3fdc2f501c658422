/*
 * Shows the hints of a window's controls in a status bar by filtering the StatusTip events that
 * reach the window.
 */
#include "toolkit/HintStatusBar.h"

#include <QStatusTipEvent>

namespace fotarium {

HintStatusBar::HintStatusBar(QWidget* window) : QStatusBar(window)
{
    setSizeGripEnabled(false);
    setFixedHeight(19);
    window->installEventFilter(this);
}

bool HintStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // An empty tip, which Qt sends when the mouse leaves a control, clears the bar.
        showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QStatusBar::eventFilter(watched, event);
}

void setHint(QWidget* control, const QString& hint)
{
    control->setToolTip(hint);
    control->setStatusTip(hint);
}

} // namespace fotarium
