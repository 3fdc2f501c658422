/*
 * Builds the about window from given settings, shows it and closes it through its own button,
 * checking texts and colours on the way. The version label is read before and after show(),
 * because it holds a plain 0 until then. The system and memory lines are compared with what the
 * help functions return on the running machine.
 */
#include "help/About.h"

#include "help/SystemInfo.h"
#include "toolkit/GradientPanel.h"
#include "core/Settings.h"
#include "toolkit/ShapeButton.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace fotarium;

TEST(AboutForm, ShowsVersionSystemAndContactLinesInTheSettingsColours)
{
    Settings settings;
    settings.Grad1Str = QStringLiteral("clNavy");
    settings.Grad2Str = QStringLiteral("clAqua");
    TAboutForm form(settings);
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" About this Software"));
    EXPECT_EQ(form.size(), QSize(644, 523));
    EXPECT_EQ(form.VerLab->text(), QStringLiteral("0")) << "filled in when shown";
    form.show();
    EXPECT_EQ(form.VerLab->text(), QStringLiteral("3.4.1"));
    EXPECT_EQ(form.OS->text(), osText(currentOsVersion()));
    EXPECT_EQ(form.PhysMem->text(), memoryText(totalPhysicalMemory(), QLocale::system()));
    EXPECT_TRUE(form.PhysMem->text().endsWith(QStringLiteral(" KB")));
    EXPECT_EQ(form.Memo1->toPlainText().split(QLatin1Char('\n')), contactLines());
    EXPECT_EQ(contactLines().size(), 7);
    // clNavy is (0, 0, 128) and clAqua (0, 255, 255): the panel runs from the first to the second,
    // the button the other way round.
    EXPECT_EQ(form.BodyPanel->startColour(), QColor(0, 0, 128));
    EXPECT_EQ(form.BodyPanel->endColour(), QColor(0, 255, 255));
    EXPECT_EQ(form.CloseBtn->startColour(), QColor(0, 255, 255));
    EXPECT_EQ(form.CloseBtn->endColour(), QColor(0, 0, 128));
    EXPECT_EQ(form.CloseBtn->toolTip(), QStringLiteral("Save new colours and close."));
    form.CloseBtn->click();
    EXPECT_FALSE(form.isVisible());
}
