// A one-panel status bar that shows the hint of the control under the mouse,
// for windows that are dialogs rather than main windows.
#pragma once

#include <QStatusBar>

namespace fotarium {

class HintStatusBar : public QStatusBar {
    Q_OBJECT
public:
    // Listens to the status tips that the window's controls send up to it.
    explicit HintStatusBar(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Gives a control its hint both as the tip that pops up and as the status-bar text.
void setHint(QWidget* control, const QString& hint);

} // namespace fotarium
