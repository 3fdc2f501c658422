/*
 * Prints help texts through a report layout and checks the laid-out pages, measured in
 * millimetres, instead of any paper. Each test gets its own folder with a copy of the layout and
 * the logo, so that it can remove or alter them without touching the build's files. Scripted
 * dialogs stand in for the preview and record whether one was opened. One test covers a good print
 * over two pages; the others take away the logo or a named layout object and expect an Error and
 * no preview.
 */
#include "help/HelpPrintout.h"

#include "support/TempDir.h"
#include "core/Error.h"
#include "support/ScriptedDialogs.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace fotarium;

namespace {

// The layout counts 96 units to the inch of 25.4 mm, so dividing a coordinate by this gives
// millimetres: 96 units are 25.4 mm.
constexpr double mm = 96.0 / 25.4; // report units per millimetre

// The open is checked with EXPECT, since ASSERT cannot be used in a function that returns a value.
// If it fails, the test is marked as failed and goes on with empty bytes.
QByteArray resource(const char* name)
{
    QFile file(QStringLiteral(FOTARIUM_BIN_DIR) + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name << " is copied beside the program by the build";
    return file.readAll();
}

class HelpPrintoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write(QStringLiteral("RptMsg.fr3"), resource("RptMsg.fr3"));
        dir.write(QStringLiteral("Logo.Jpg"), resource("Logo.Jpg"));
    }

    test::TempDir dir;
    ScriptedDialogs dialogs;
    // Must stay below dir and dialogs, which it is built from: members are initialised in the
    // order of declaration. It is constructed before SetUp() writes the files, so the tests rely
    // on print() to read them.
    HelpPrintout printout{dir.path(), dialogs};
};

// A help text of 90 lines: more than one page holds, less than two.
QStringList longTextLines()
{
    QStringList lines{QStringLiteral(" LONG HELP :"), QString()};
    for (int i = 3; i <= 89; ++i)
        lines << QStringLiteral("Line %1 of a help text that runs over two pages.").arg(i);
    // Square brackets in the text must come out unchanged; the comparison of all lines in the test
    // below covers this one as well.
    lines << QStringLiteral("[Page] and [Now] print as typed.");
    return lines;
}

TEST_F(HelpPrintoutTest, TwoPageTextHasHeadingAndLogoOnceAndTheFooterOnBothPages)
{
    const QStringList lines = longTextLines();
    const QDate today = QDate::currentDate();
    printout.print(lines.join(QLatin1Char('\n')));
    EXPECT_EQ(dialogs.texts(QStringLiteral("printPreview")).size(), 1);

    const auto& pages = printout.RptMsg.pages();
    ASSERT_EQ(pages.size(), 2u);

    const LaidOutItem* heading = pages[0].find(QStringLiteral("RptHead"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral(" LONG HELP :"));
    // The printed width runs from 10 to 200 mm, so its middle is (10 + 200) / 2 = 105.
    EXPECT_NEAR(heading->rect.center().x() / mm, 105.0, 0.05) << "centred across the page";
    const LaidOutItem* logo = pages[0].find(QStringLiteral("Picture1"));
    ASSERT_NE(logo, nullptr);
    EXPECT_NEAR(logo->pictureRect.left() / mm, 10.0, 0.05);
    EXPECT_NEAR(logo->pictureRect.top() / mm, 10.0, 0.05);
    EXPECT_LE(logo->pictureRect.width() / mm, 12.0 + 1e-6);
    EXPECT_LE(logo->pictureRect.height() / mm, 9.0 + 1e-6);
    EXPECT_EQ(qAlpha(logo->picture.pixel(0, 0)), 0) << "the logo's white corner prints transparent";
    // An opaque centre shows that only the background was made transparent, not the whole logo.
    EXPECT_EQ(qAlpha(logo->picture.pixel(logo->picture.rect().center())), 255);
    EXPECT_EQ(pages[1].find(QStringLiteral("RptHead")), nullptr);
    EXPECT_EQ(pages[1].find(QStringLiteral("Picture1")), nullptr);

    const LaidOutItem* first = pages[0].find(QStringLiteral("Msg"));
    const LaidOutItem* rest = pages[1].find(QStringLiteral("Msg"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(rest, nullptr);
    EXPECT_NEAR(first->rect.top() / mm, 22.0, 0.05) << "12 mm below the top margin";
    EXPECT_NEAR(rest->rect.top() / mm, 10.0, 0.05) << "continues at the top margin";
    EXPECT_LE(first->rect.bottom() / mm, 279.0 + 1e-6) << "ends above the footer";
    // The two parts are joined before comparing, so a line lost, doubled or broken at the page
    // change fails here wherever the change falls.
    EXPECT_EQ(first->lines + rest->lines, lines) << "every line once, in order, as typed";

    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page + 1);
        // The object has to exist in the layout all the same: a layout without it is refused, as
        // the last test checks.
        EXPECT_EQ(pages[page].find(QStringLiteral("RptGrad2")), nullptr) << "hidden at every print";
        const LaidOutItem* gradient = pages[page].find(QStringLiteral("Gradient2"));
        ASSERT_NE(gradient, nullptr);
        EXPECT_NEAR(gradient->rect.top() / mm, 279.0, 0.05);
        EXPECT_NEAR(gradient->rect.width() / mm, 190.0, 0.05);
        const LaidOutItem* number = pages[page].find(QStringLiteral("Memo17"));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->text(), QStringLiteral("Page %1").arg(page + 1));
        EXPECT_NEAR(number->rect.center().x() / mm, 105.0, 0.05) << "centred in the footer";
        EXPECT_NEAR(number->rect.top() / mm, 280.0, 0.05);
        const LaidOutItem* printed = pages[page].find(QStringLiteral("Memo2"));
        ASSERT_NE(printed, nullptr);
        EXPECT_TRUE(printed->text().startsWith(QStringLiteral("Printed  ") + today.toString(QStringLiteral("dd/MM/yyyy"))
                                               + QStringLiteral("  ")))
            << printed->text().toStdString();
        EXPECT_NEAR(printed->rect.right() / mm, 200.0, 0.05);
    }
}

TEST_F(HelpPrintoutTest, MissingLogoIsAnErrorNamingItBeforeAnyPreview)
{
    const QString logo = dir.path() + QStringLiteral("Logo.Jpg");
    QFile::remove(logo);
    // The exception is caught here, not just expected, so that its message can be searched for the
    // path of the missing file.
    try {
        printout.print(QStringLiteral("Begin Use :"));
        ADD_FAILURE() << "printed without a logo";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().contains(logo)) << error.what();
    }
    EXPECT_TRUE(dialogs.texts(QStringLiteral("printPreview")).isEmpty());
}

TEST_F(HelpPrintoutTest, LayoutLackingANamedObjectIsRefusedNamingTheFile)
{
    const QString layoutFile = dir.path() + QStringLiteral("RptMsg.fr3");
    const QString layout = QString::fromUtf8(resource("RptMsg.fr3"));
    for (const char* name : {"RptHead", "Msg", "RptGrad2", "Picture1"}) {
        SCOPED_TRACE(name);
        const QString attribute = QStringLiteral("name=\"%1\"").arg(QLatin1String(name));
        // Without this check a name that the layout does not contain would leave the replacement
        // without effect. The quotes belong to the pattern, so that "Msg" does not match inside a
        // longer name.
        ASSERT_TRUE(layout.contains(attribute));
        // The replacement works on a copy of the text, so each pass lacks exactly one of the names
        // and the earlier ones are back in place.
        dir.write(QStringLiteral("RptMsg.fr3"),
                  QString(layout).replace(attribute, QStringLiteral("name=\"Other\"")).toUtf8());
        try {
            printout.print(QStringLiteral("Begin Use :"));
            ADD_FAILURE() << "printed from a layout without " << name;
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().contains(layoutFile)) << error.what();
            EXPECT_TRUE(error.message().contains(QStringLiteral("\"%1\"").arg(QLatin1String(name)))) << error.what();
        }
    }
    EXPECT_TRUE(dialogs.texts(QStringLiteral("printPreview")).isEmpty());
}

} // namespace
