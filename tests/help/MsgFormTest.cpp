/*
 * Opens the help message window on real help texts and drives it as a user would: by Enter, by a
 * click in the text and by its copy and print buttons. The fixture supplies the colours, a private
 * folder that takes the place of the program's, and dialogs that record a preview instead of
 * showing it. Tests that depend on focus, timers or the mouse use a shown and active window; the
 * one for colours needs only the constructed form.
 */
#include "help/Messg.h"

#include "help/HelpTexts.h"
#include "support/TempDir.h"
#include "toolkit/GradientPanel.h"
#include "toolkit/HintStatusBar.h"
#include "support/ScriptedDialogs.h"
#include "core/Settings.h"
#include "toolkit/ShapeButton.h"
#include "toolkit/TwinklingLabel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace fotarium;

namespace {

class MsgFormTest : public ::testing::Test {
protected:
    MsgFormTest()
    {
        settings.Grad1Str = QStringLiteral("clRed");
        settings.Grad2Str = QStringLiteral("clYellow");
        // The digits stand in the order blue, green, red: BB is 187 for blue and FF is 255 for
        // green and red, which gives the (255, 255, 187) expected of the text's background.
        settings.Grad3Str = QStringLiteral("$00BBFFFF");
    }

    // Shown, active, as the user first sees it.
    std::unique_ptr<TMsgForm> shownForm(const QString& text)
    {
        // The form is handed to the test and destroyed at the end of its body, before the
        // fixture's settings, folder and dialogs that it was built with.
        auto form = std::make_unique<TMsgForm>(text, settings, dir.path(), dialogs);
        form->show();
        form->activateWindow();
        // Focus and key presses depend on an active window, so the test waits for it here. A
        // timeout is reported, but the form is returned all the same.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    test::TempDir dir;
    Settings settings;
    ScriptedDialogs dialogs;
};

TEST_F(MsgFormTest, ShowsTheTextWithItsFirstLineAsTheHeadingAndCloseHasTheFocus)
{
    auto form = shownForm(hintsText());
    EXPECT_EQ(form->objectName(), QStringLiteral("MsgForm"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral(" Help Information"));
    EXPECT_EQ(form->size(), QSize(784, 561));
    // The help text has CR LF line ends, while toPlainText() separates lines with a single LF.
    EXPECT_EQ(form->HMsg->toPlainText(), QString(hintsText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(form->FlashHelp->text(), QStringLiteral(" HINTS :"));
    EXPECT_EQ(QApplication::focusWidget(), form->CloseBtn);
    EXPECT_EQ(form->HMsg->toolTip(), QStringLiteral("\"Enter\" or  Click to Close"));
    EXPECT_EQ(form->CopyBtn->toolTip(), QStringLiteral("Copy Contents to ClipBoard"));
    EXPECT_EQ(form->PrintBtn->toolTip(), QStringLiteral("Print  the current document."));
    for (const char* name : {"HeadPanel", "FlashHelp", "CopyBtn", "PrintBtn", "CloseBtn", "HMsg", "StatusBar"})
        EXPECT_NE(form->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
}

TEST_F(MsgFormTest, ColoursComeFromTheSettings)
{
    TMsgForm form(beginText(), settings, dir.path(), dialogs);
    EXPECT_EQ(form.HeadPanel->startColour(), QColor(255, 0, 0));
    EXPECT_EQ(form.HeadPanel->endColour(), QColor(255, 255, 0));
    EXPECT_EQ(form.CopyBtn->startColour(), QColor(255, 255, 0));
    EXPECT_EQ(form.CopyBtn->endColour(), QColor(255, 0, 0));
    EXPECT_EQ(form.PrintBtn->startColour(), QColor(255, 255, 0));
    EXPECT_EQ(form.PrintBtn->endColour(), QColor(255, 0, 0));
    EXPECT_EQ(form.HMsg->palette().color(QPalette::Base), QColor(255, 255, 187));
}

TEST_F(MsgFormTest, HeadingTwinklesBetweenGreyAndWhite)
{
    auto form = shownForm(beginText());
    TwinklingLabel* label = form->FlashHelp;
    EXPECT_EQ(label->interval(), 2000);
    EXPECT_EQ(label->currentColour(), QColor(160, 160, 164));
    // Set before the spy is created. No tick is lost in between, since the timer can fire only
    // once wait() runs the event loop. The first signal then belongs to the change to white, the
    // second to the change back to grey.
    label->setInterval(10); // the two states, without waiting four seconds
    QSignalSpy twinkled(label, &TwinklingLabel::twinkled);
    ASSERT_TRUE(twinkled.wait(1000));
    EXPECT_EQ(label->currentColour(), QColor(Qt::white));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    ASSERT_TRUE(twinkled.wait(1000));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(160, 160, 164));
}

TEST_F(MsgFormTest, HeadingStaysAboutCentredWhenTheWindowWidens)
{
    auto form = shownForm(beginText());
    // The window grows by 200, from 784 to 984. The heading's middle then lies at 190 + 613 / 2 =
    // 496.5, close to 492, half of the new width.
    form->resize(984, 561);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->FlashHelp->geometry(), QRect(190, 9, 613, 27));
    EXPECT_EQ(form->CopyBtn->geometry(), QRect(11, 9, 35, 28));
    // 8 is the gap to the window's edge. The further 1 is there because QRect::right() is the last
    // column inside: left + width - 1.
    EXPECT_EQ(form->CloseBtn->geometry().right(), 984 - 8 - 1) << "anchored to the top right";
}

TEST_F(MsgFormTest, EnterOrAClickInTheTextCloses)
{
    auto byEnter = shownForm(beginText());
    // The key goes to the widget that has the focus, as a real key press would, so this relies on
    // the close button having it when the window opens.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(byEnter->isVisible());
    EXPECT_EQ(byEnter->result(), QDialog::Accepted);

    auto byClick = shownForm(beginText());
    // A QTextEdit receives the mouse through its viewport, so the click has to be sent there and
    // not to the edit itself.
    QTest::mouseClick(byClick->HMsg->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_FALSE(byClick->isVisible());
    EXPECT_EQ(byClick->result(), QDialog::Accepted);
}

TEST_F(MsgFormTest, CopyPutsTheCurrentTextOnTheClipboardAndTurnsTheButtonLime)
{
    auto form = shownForm(errorsText());
    form->HMsg->moveCursor(QTextCursor::End);
    // Text added after opening shows that the copy is taken from the edit at the moment of the
    // click, not from the text the form was built with.
    form->HMsg->insertPlainText(QStringLiteral("\ntyped by the user"));
    form->CopyBtn->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), form->HMsg->toPlainText());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("box.\ntyped by the user")));
    EXPECT_EQ(form->CopyBtn->startColour(), QColor(0, 255, 0));
    EXPECT_EQ(form->CopyBtn->endColour(), QColor(0, 255, 0));
}

TEST_F(MsgFormTest, PrintShowsThePreviewThroughTheLayoutBesideTheProgram)
{
    // Printing looks for the layout and the logo in the folder given to the form, which starts
    // without them.
    for (const char* name : {"RptMsg.fr3", "Logo.Jpg"})
        QFile::copy(QStringLiteral(FOTARIUM_BIN_DIR) + QLatin1String(name), dir.path() + QLatin1String(name));
    auto form = shownForm(gridsText());
    form->PrintBtn->click();
    EXPECT_EQ(dialogs.texts(QStringLiteral("printPreview")).size(), 1);
}

} // namespace
