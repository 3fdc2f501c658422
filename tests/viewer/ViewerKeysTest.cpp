#include "viewer/ViewerKeys.h"

#include <gtest/gtest.h>

using namespace fotarium;

TEST(FullScreenKeys, EachKeyStepsLeavesOrDoesNothing)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        ViewerStep step;
    } cases[] = {
        {Qt::Key_Right, Qt::NoModifier, ViewerStep::Next},
        {Qt::Key_Space, Qt::NoModifier, ViewerStep::Next},
        {Qt::Key_PageDown, Qt::NoModifier, ViewerStep::Next},
        {Qt::Key_PageDown, Qt::KeypadModifier, ViewerStep::Next}, // keypad 3 with Num Lock off
        {Qt::Key_Left, Qt::NoModifier, ViewerStep::Prior},
        {Qt::Key_Backspace, Qt::NoModifier, ViewerStep::Prior},
        {Qt::Key_PageUp, Qt::NoModifier, ViewerStep::Prior},
        {Qt::Key_Home, Qt::NoModifier, ViewerStep::First},
        {Qt::Key_End, Qt::NoModifier, ViewerStep::Last},
        {Qt::Key_Escape, Qt::NoModifier, ViewerStep::Leave},
        // The window's own shortcut toggles full screen; here it is no step.
        {Qt::Key_F11, Qt::NoModifier, ViewerStep::None},
        {Qt::Key_Up, Qt::NoModifier, ViewerStep::None},
        {Qt::Key_Return, Qt::NoModifier, ViewerStep::None},
        {Qt::Key_A, Qt::NoModifier, ViewerStep::None},
        {Qt::Key_Right, Qt::ControlModifier, ViewerStep::None},
        {Qt::Key_Space, Qt::ShiftModifier, ViewerStep::None},
        {Qt::Key_Left, Qt::AltModifier, ViewerStep::None},
        {Qt::Key_Q, Qt::ControlModifier, ViewerStep::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fullScreenKeyStep(c.key, c.modifiers), c.step) << "key " << std::hex << c.key;
}

TEST(FullScreenKeys, TheWheelStepsByWholeNotches)
{
    const struct {
        int pendingBefore;
        int delta;
        int notches;
        int pendingAfter;
    } cases[] = {
        {0, -120, 1, 0},    // towards the user: forwards
        {0, 120, -1, 0},
        {0, -360, 3, 0},    // a fast turn: three steps
        {0, -40, 0, -40},   // a touchpad's part of a notch waits
        {-80, -40, 1, 0},   // and completes one
        {-100, -50, 1, -30},
        {-80, 40, 0, 40},   // a turn back drops what waited
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int pending = c.pendingBefore;
        EXPECT_EQ(wheelNotches(pending, c.delta), c.notches) << c.pendingBefore << " + " << c.delta;
        EXPECT_EQ(pending, c.pendingAfter) << c.pendingBefore << " + " << c.delta;
    }
}

TEST(FullScreenKeys, ThePictureIsFittedToTheScreenAndCentred)
{
    const struct {
        int panelWidth;
        QSize screen;
        QRect placed;
    } cases[] = {
        {1440, {1920, 1080}, {240, 0, 1440, 1080}},  // 4:3 on 16:9: black at the sides
        {607, {1920, 1080}, {656, 0, 607, 1080}},    // portrait
        {1920, {1920, 1080}, {0, 0, 1920, 1080}},    // the screen's own ratio
        {3240, {1920, 1080}, {0, 220, 1920, 640}},   // a panorama: black above and below
        {2147483647, {1920, 1080}, {0, 540, 1920, 0}}, // absurdly wide: no overflow
        {0, {800, 600}, {0, 0, 800, 600}},
        {100, {0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fullScreenPanel(c.panelWidth, c.screen), c.placed) << c.panelWidth;
}
