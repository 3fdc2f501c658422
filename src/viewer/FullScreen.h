// The picture full screen: the window itself shown full screen with only the
// picture's area left, black around the picture. It is no other window, so
// entering and leaving are a resize of the window and never an activation.
#pragma once

#include "viewer/ViewerKeys.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

#include <vector>

class QFrame;
class QTabWidget;
class QWidget;

namespace fotarium {

class FullScreen : public QObject {
    Q_OBJECT
public:
    // window goes full screen; pages loses its tabs and frame; stage, the area
    // that holds the framed picturePanel, turns black; focus, inside it,
    // takes the keys;
    // everything in hidden is hidden meanwhile. All of them must outlive this.
    FullScreen(QWidget* window, QTabWidget* pages, QWidget* stage, QFrame* picturePanel, QWidget* focus,
               std::vector<QWidget*> hidden, QObject* parent = nullptr);

    bool active() const { return active_; }
    void enter();
    void leave();
    void toggle();

    // Where the picture panel goes on the stage while full screen.
    QRect panelGeometry(int panelWidth) const;

signals:
    // A key or the wheel asked for another record (Next, Prior, First, Last).
    void step(fotarium::ViewerStep step);
    // Entered or left: the picture wants fitting to its new area.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QTabWidget* pages_;
    QWidget* stage_;
    QFrame* picturePanel_;
    QWidget* focus_;
    std::vector<QWidget*> hidden_;

    bool active_ = false;
    // What leaving puts back.
    std::vector<QWidget*> wereVisible_;
    Qt::WindowStates windowState_;
    QPalette stagePalette_;
    bool stageFilled_ = false;
    int frameStyle_ = 0;
    bool documentMode_ = false;
    QPointer<QWidget> hadFocus_;
    int wheelPending_ = 0;
};

} // namespace fotarium
