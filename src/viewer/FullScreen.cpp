/*
 * Turns the window into a full-screen picture and back, and translates keys and wheel turns into
 * steps while that lasts. enter() saves each property of the widgets just before it overrides it,
 * and leave() writes the saved values back; the active_ guard in both keeps a second enter() from
 * saving the full-screen look as the normal one. The event filter is installed once, in the
 * constructor, and passes events on untouched until active_ is set.
 */
#include "viewer/FullScreen.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>

#include <cstdlib>
#include <utility>

namespace fotarium {

FullScreen::FullScreen(QWidget* window, QTabWidget* pages, QWidget* stage, QFrame* picturePanel, QWidget* focus,
                       std::vector<QWidget*> hidden, QObject* parent)
    : QObject(parent), window_(window), pages_(pages), stage_(stage), picturePanel_(picturePanel), focus_(focus),
      hidden_(std::move(hidden))
{
    hidden_.push_back(pages_->tabBar());
    // The keys go to the picture, which has the focus while full screen; the
    // wheel turns over the picture or the black around it.
    focus_->installEventFilter(this);
    stage_->installEventFilter(this);
}

void FullScreen::enter()
{
    if (active_)
        return;
    active_ = true;
    hadFocus_ = QApplication::focusWidget();
    wereVisible_.clear();
    for (QWidget* widget : hidden_) {
        // isHidden() is true for a widget hidden in its own right, not for one whose parent is out
        // of sight. Only what is hidden here goes into wereVisible_, so a widget that was hidden
        // before entering stays hidden after leaving.
        if (!widget->isHidden()) {
            wereVisible_.push_back(widget);
            widget->hide();
        }
    }
    documentMode_ = pages_->documentMode();
    pages_->setDocumentMode(true); // no frame around the page
    stagePalette_ = stage_->palette();
    stageFilled_ = stage_->autoFillBackground();
    QPalette black = stagePalette_;
    black.setColor(QPalette::Window, Qt::black);
    stage_->setPalette(black);
    stage_->setAutoFillBackground(true);
    frameStyle_ = picturePanel_->frameStyle();
    picturePanel_->setFrameStyle(QFrame::NoFrame);
    windowState_ = window_->windowState();
    // The flag is added to the saved state, not put in its place: a maximized window stays marked
    // as maximized, and leave() strips only the full-screen bit.
    window_->setWindowState(windowState_ | Qt::WindowFullScreen);
    focus_->setFocus(Qt::OtherFocusReason);
    wheelPending_ = 0;
    emit changed();
}

void FullScreen::leave()
{
    if (!active_)
        return;
    active_ = false;
    window_->setWindowState(windowState_ & ~Qt::WindowFullScreen);
    picturePanel_->setFrameStyle(frameStyle_);
    stage_->setPalette(stagePalette_);
    stage_->setAutoFillBackground(stageFilled_);
    pages_->setDocumentMode(documentMode_);
    for (QWidget* widget : wereVisible_)
        widget->show();
    wereVisible_.clear();
    // Must follow the loop that shows the widgets again, since the earlier focus widget may be
    // among them and would not be visible yet. The QPointer is null if that widget was destroyed
    // meanwhile.
    if (hadFocus_ && hadFocus_->isVisible())
        hadFocus_->setFocus(Qt::OtherFocusReason);
    emit changed();
}

void FullScreen::toggle()
{
    if (active_)
        leave();
    else
        enter();
}

QRect FullScreen::panelGeometry(int panelWidth) const { return fullScreenPanel(panelWidth, stage_->size()); }

bool FullScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (!active_ || (watched != stage_ && watched != focus_))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const ViewerStep asked = fullScreenKeyStep(key->key(), key->modifiers());
        if (asked == ViewerStep::None)
            return false;
        if (asked == ViewerStep::Leave)
            leave();
        else
            emit step(asked);
        return true;
    }
    if (event->type() == QEvent::Wheel) {
        const int notches = wheelNotches(wheelPending_, static_cast<QWheelEvent*>(event)->angleDelta().y());
        // A slot on step() may leave full screen, so active_ is tested before each step: with
        // notches at -3, Prior goes out three times unless the first or second one ends it.
        for (int i = 0; i < std::abs(notches) && active_; ++i)
            emit step(notches > 0 ? ViewerStep::Next : ViewerStep::Prior);
        return true;
    }
    return false;
}

} // namespace fotarium
