/*
 * Prints pictures through PicturePrintout and checks the page it lays out, the footer, the dialogs
 * shown and the errors thrown. Each test works on its own copy of the RptPix.fr3 layout in a
 * temporary folder, so it can edit, break or remove it. A test sets the switches in the settings
 * and calls print, often through printPage; ScriptedDialogs records the preview instead of showing
 * one, and the laid-out items are then read from RptPix.pages(). Positions are in report units and
 * are turned into millimetres for comparison.
 */
#include "printing/PicturePrintout.h"

#include "support/TempDir.h"
#include "core/Error.h"
#include "support/ScriptedDialogs.h"
#include "core/Settings.h"

#include <QDate>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace fotarium;

namespace {

constexpr double mm = 96.0 / 25.4; // report units per millimetre

QString layoutText()
{
    // The literals are joined as they stand, so FOTARIUM_BIN_DIR has to end with a slash.
    QFile file(QStringLiteral(FOTARIUM_BIN_DIR "RptPix.fr3"));
    // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the build copies RptPix.fr3 beside the program";
    return QString::fromUtf8(file.readAll());
}

class PicturePrintoutTest : public ::testing::Test {
protected:
    // Starts from the shipped layout with all switches off, so a test sets only the ones it is
    // about.
    void SetUp() override
    {
        writeLayout(layoutText());
        settings.AutoSizeStr = QStringLiteral("No");
        settings.AutoCentreStr = QStringLiteral("No");
        settings.AutoFooterStr = QStringLiteral("No");
    }

    void writeLayout(const QString& text) const { dir.write(QStringLiteral("RptPix.fr3"), text.toUtf8()); }

    QString pictureFile(QSize size) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 160));
        // The name comes from the size alone, so a second picture of the same size overwrites the
        // first.
        const QString file = dir.path() + QStringLiteral("picture %1x%2.jpg").arg(size.width()).arg(size.height());
        EXPECT_TRUE(image.save(file, "JPG"));
        return file;
    }

    // Prints and gives back the one page laid out.
    const LaidOutPage& printPage(const QString& file)
    {
        // The dialogs keep their records for the whole test, so the count is compared with the one
        // before and printPage can be called repeatedly.
        const auto previews = dialogs.texts(QStringLiteral("printPreview")).size();
        printout.print(true, file);
        EXPECT_EQ(dialogs.texts(QStringLiteral("printPreview")).size(), previews + 1);
        const auto& pages = printout.RptPix.pages();
        EXPECT_EQ(pages.size(), 1u);
        // The reference points into the printout's own pages, which the next print replaces; read
        // it before printing again.
        return pages.front();
    }

    test::TempDir dir;
    Settings settings;
    ScriptedDialogs dialogs;
    // Declared last because it is built from the three members above. Tests change settings and
    // dialogs afterwards, and the printout sees the changes.
    PicturePrintout printout{settings, dir.path(), dialogs};
};

struct PlacementCase {
    const char* what;
    const char* autoSize;
    const char* autoCentre;
    QSize picture;
    // Left, top, width and height in that order, not the right and bottom edges.
    QRectF expectedMm; // on the paper, from its top-left corner
};

// The fitted sizes follow from a box of 680 x 907 units. A 400 x 300 picture becomes 680 x 510, or
// 179.92 x 134.94 mm; centred, the 397 spare units put 198 above it, 52.39 mm below the box's top
// at 10. Auto-size takes one unit per pixel: 640 pixels are 169.33 mm. The 3000-pixel picture is
// cut to the 185 mm between 15 and the margin at 200, in whole units 699, or 184.94 mm.
TEST_F(PicturePrintoutTest, PlacesThePictureAsTheSwitchesSay)
{
    const PlacementCase cases[]{
        {"all off: landscape fitted at the box's top-left", "No", "No", {400, 300}, {15, 10, 179.92, 134.94}},
        {"all off: portrait fitted at the box's top-left", "No", "No", {300, 600}, {15, 10, 120.12, 239.98}},
        {"landscape centred: spare room split above and below", "No", "Yes", {400, 300}, {15, 62.39, 179.92, 134.94}},
        {"portrait centred: spare room split left and right", "No", "Yes", {300, 600}, {44.90, 10, 120.12, 239.98}},
        {"640 x 480 auto-sized: its own size at the box's corner", "Yes", "No", {640, 480}, {15, 10, 169.33, 127.0}},
        {"auto-size with centring: centring changes nothing", "Yes", "Yes", {640, 480}, {15, 10, 169.33, 127.0}},
        {"a lower-case yes counts as off", "yes", "No", {640, 480}, {15, 10, 179.92, 134.94}},
        {"wider than the page, auto-sized: scaled down to end on the margin", "Yes", "No", {3000, 2000},
         {15, 10, 184.94, 123.30}},
        {"taller than the page, auto-sized: scaled down to end on the margin", "Yes", "No", {1200, 4000},
         {15, 10, 83.08, 276.76}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.AutoSizeStr = QString::fromLatin1(c.autoSize);
        settings.AutoCentreStr = QString::fromLatin1(c.autoCentre);
        const LaidOutPage& page = printPage(pictureFile(c.picture));
        const LaidOutItem* pic = page.find(QStringLiteral("Pic"));
        ASSERT_NE(pic, nullptr);
        // The item keeps the picture with all its pixels; only the rectangle it is drawn into is
        // scaled.
        EXPECT_EQ(pic->picture.size(), c.picture);
        const QRectF placed(pic->pictureRect.topLeft() / mm, pic->pictureRect.size() / mm);
        // One unit is about 0.26 mm, so a tolerance of 0.05 mm still catches a slip of a single
        // unit.
        EXPECT_NEAR(placed.left(), c.expectedMm.left(), 0.05);
        EXPECT_NEAR(placed.top(), c.expectedMm.top(), 0.05);
        EXPECT_NEAR(placed.width(), c.expectedMm.width(), 0.05);
        EXPECT_NEAR(placed.height(), c.expectedMm.height(), 0.05);
        // A4 is 210 x 297 mm, and margins of 10 mm put the limits at 200 and 287. The tiny
        // allowance is for rounding in the division by mm.
        EXPECT_LE(placed.right(), 200.0 + 1e-9) << "inside the printable area";
        EXPECT_LE(placed.bottom(), 287.0 + 1e-9) << "inside the printable area";
    }
}

TEST_F(PicturePrintoutTest, FooterPrintsOnlyWhenSwitchedOnWithPageNumberAndDate)
{
    const QString file = pictureFile({400, 300});
    // Only the exact spelling Yes switches the footer on; other cases of the word count as off.
    for (const char* value : {"No", "YES", "yes"}) {
        settings.AutoFooterStr = QString::fromLatin1(value);
        const LaidOutPage& page = printPage(file);
        EXPECT_EQ(page.find(QStringLiteral("Memo17")), nullptr) << value;
        EXPECT_EQ(page.find(QStringLiteral("Memo2")), nullptr) << value;
    }

    settings.AutoFooterStr = QStringLiteral("Yes");
    // The date is taken before and after printing, so a run across midnight does not fail.
    const QDate before = QDate::currentDate();
    const LaidOutPage& page = printPage(file);
    const QDate after = QDate::currentDate();

    const LaidOutItem* pageNumber = page.find(QStringLiteral("Memo17"));
    ASSERT_NE(pageNumber, nullptr);
    EXPECT_EQ(pageNumber->text(), QStringLiteral("Page 1"));
    EXPECT_NEAR(pageNumber->rect.left() / mm, 9.5, 0.05);
    EXPECT_NEAR(pageNumber->rect.top() / mm, 280.0, 0.05) << "1 mm into the footer on the bottom margin";

    const LaidOutItem* printed = page.find(QStringLiteral("Memo2"));
    ASSERT_NE(printed, nullptr);
    const auto match = QRegularExpression(QStringLiteral("^Printed  (\\d\\d/\\d\\d/\\d{4})  \\d\\d:\\d\\d$"))
                           .match(printed->text());
    ASSERT_TRUE(match.hasMatch()) << printed->text().toStdString();
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(date == before || date == after) << printed->text().toStdString();
    EXPECT_NEAR(printed->rect.right() / mm, 200.0, 0.05) << "grows leftwards from the right margin";
    // 94.49 units are 25 mm.
    EXPECT_GT(printed->rect.width(), 94.49) << "widened to fit its text";

    EXPECT_EQ(page.find(QStringLiteral("Info")), nullptr) << "the hidden path text stays hidden";
}

TEST_F(PicturePrintoutTest, NothingOnDisplayOnlySaysSo)
{
    // Without a layout file a print that read it would throw, so this test also shows that the
    // check for a picture comes first.
    QFile::remove(dir.path() + QStringLiteral("RptPix.fr3")); // not even read
    printout.print(false, pictureFile({400, 300}));
    EXPECT_EQ(dialogs.texts(QStringLiteral("notice")), QStringList{QStringLiteral("No Picture to Display !")});
    EXPECT_TRUE(dialogs.texts(QStringLiteral("printPreview")).isEmpty());
}

struct BrokenLayout {
    const char* what;
    // A plain function pointer; the lambdas in the table convert to it because they capture
    // nothing.
    QString (*edit)(QString layout); // nullptr: the file is missing
    // Text that must appear in the error's message, so that a layout refused for some other reason
    // does not pass.
    const char* reason;
};

TEST_F(PicturePrintoutTest, BrokenLayoutIsRefusedNamingTheFileAndShowsNothing)
{
    const BrokenLayout cases[]{
        {"missing file", nullptr, "cannot be read"},
        {"not well-formed XML", [](QString layout) { return layout.left(layout.size() / 2); }, "not well-formed"},
        {"no picture object Pic",
         [](QString layout) { return layout.replace(QStringLiteral("name=\"Pic\""), QStringLiteral("name=\"Pik\"")); },
         "\"Pic\""},
        {"no band PageFooter",
         [](QString layout) {
             return layout.replace(QStringLiteral("name=\"PageFooter\""), QStringLiteral("name=\"Footer\""));
         },
         "\"PageFooter\""},
        {"a misspelt attribute",
         [](QString layout) {
             return layout.replace(QStringLiteral("autoSize=\"false\""), QStringLiteral("autosize=\"false\""));
         },
         "\"autosize\""},
    };
    const QString layoutFile = dir.path() + QStringLiteral("RptPix.fr3");
    const QString picture = pictureFile({400, 300});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed first, so a case without an edit leaves the file missing. The others start again
        // from the shipped layout, and edits do not add up.
        QFile::remove(layoutFile);
        if (c.edit)
            writeLayout(c.edit(layoutText()));
        try {
            printout.print(true, picture);
            // Also reached when an edit finds nothing to replace, for example after the shipped
            // layout was changed; the texts in the table must match that file.
            ADD_FAILURE() << "printed from a broken layout";
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().contains(layoutFile)) << error.what();
            EXPECT_TRUE(error.message().contains(QLatin1String(c.reason))) << error.what();
        }
        EXPECT_TRUE(dialogs.texts(QStringLiteral("printPreview")).isEmpty());
    }
}

TEST_F(PicturePrintoutTest, PictureGoneAtPrintTimeIsAnErrorBeforeAnyPreview)
{
    const QString gone = dir.path() + QStringLiteral("gone.jpg");
    try {
        printout.print(true, gone);
        ADD_FAILURE() << "printed a picture that does not exist";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().contains(gone)) << error.what();
    }
    EXPECT_TRUE(dialogs.texts(QStringLiteral("printPreview")).isEmpty());
    // The missing picture is noticed before anything is laid out, so there are no pages either.
    EXPECT_TRUE(printout.RptPix.pages().empty());
}

TEST_F(PicturePrintoutTest, EditedLayoutTakesEffectAtTheNextPrint)
{
    settings.AutoFooterStr = QStringLiteral("Yes");
    const QString file = pictureFile({400, 300});
    EXPECT_EQ(printPage(file).find(QStringLiteral("Memo17"))->text(), QStringLiteral("Page 1"));
    // The same printout object prints again, so the new word can only appear if the layout is read
    // at each print. [Page] stands for the page number.
    writeLayout(layoutText().replace(QStringLiteral(">Page [Page]<"), QStringLiteral(">Sheet [Page]<")));
    EXPECT_EQ(printPage(file).find(QStringLiteral("Memo17"))->text(), QStringLiteral("Sheet 1"));
}

TEST_F(PicturePrintoutTest, PreviewPaintsOneA4PortraitSheet)
{
    const QString pdf = dir.path() + QStringLiteral("printout.pdf");
    // Stands in for the preview window: it calls the paint function with a PDF printer, so neither
    // a screen nor a real printer is needed. The checks come after paint, because paint is what
    // sets up the printer's page.
    dialogs.onPreview = [&](const std::function<void(QPrinter&)>& paint) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        paint(printer);
        EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
        EXPECT_TRUE(printer.fullPage());
        EXPECT_EQ(printer.pageLayout().margins(), QMarginsF()) << "the preview would squeeze the page into them";
    };
    settings.AutoFooterStr = QStringLiteral("Yes");
    printPage(pictureFile({400, 300}));
    // Had the callback not run, there would be no file and the size would be 0.
    EXPECT_GT(QFile(pdf).size(), 0);
}

} // namespace
