// The main window as a user meets it: start, activation, resize, the grids'
// column events and colours, the colour commands, and a whole import.
#include "app/Main.h"
#include "app/WindowPlacement.h"

#include "catalogue/CatalogueSession.h"
#include "catalogue/Dataset.h"
#include "core/PathEscape.h"
#include "deleting/DeleteJournal.h"
#include "duplicates/DuplicateReview.h"
#include "duplicates/SearchRunner.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedSystemSeam.h"
#include "support/TempCatalogue.h"
#include "support/TrashFolder.h"
#include "toolkit/ColourText.h"
#include "toolkit/GradientPanel.h"
#include "toolkit/RecordNavigator.h"
#include "toolkit/ShapeButton.h"
#include "viewer/CatalogueGrid.h"
#include "viewer/DuplicateReviewWindow.h"
#include "viewer/PictureView.h"
#include "viewer/PixTableModel.h"
#include "viewer/ReviewGroupModel.h"
#include "viewer/ViewerKeys.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

using namespace fotarium;
using test::FixtureRow;

namespace {

// Fixture for the tests that need a window. A test calls start() for a shown and activated window,
// or create() to get the window unshown and then act on it. The members go in reverse order, so
// the window is destroyed before its session, the catalogue's folder and the scripted dialogs and
// system that it was given pointers or references to. Keep that order when adding a member the
// window uses.
class MainFormTest : public ::testing::Test {
protected:
    // Shows the window and lets its first activation run, so a test that calls this finds the
    // first picture already shown and the counts filled. As the count walks the list, the last
    // record by Name is current afterwards. Tests that need another one move there themselves.
    void start(const std::vector<FixtureRow>& rows = {}, const QByteArray& ini = {})
    {
        create(rows, ini);
        form->show();
        // The first activation is queued behind the show.
        QCoreApplication::processEvents();
    }

    // Builds the window without showing it, so that a test can attach a spy or count decodings
    // from the very first one. It can be called again in a test: the catalogue is kept, and a new
    // session and window are made over it, which is how the tests look at what was saved.
    void create(const std::vector<FixtureRow>& rows = {}, const QByteArray& ini = {})
    {
        // A test that needs picture files makes the catalogue itself first, because picture()
        // writes into the catalogue's folder and the rows need that path. The rows then go into
        // the catalogue that exists instead of into a new one.
        if (catalogue)
            test::fillCatalogue(catalogue->fileName(), rows);
        else
            catalogue = std::make_unique<test::TempCatalogue>(rows);
        // Without ini text nothing is written, so a settings file that an earlier window saved on
        // closing stays and is read by the next one. The tests on the mask and on the reference
        // folders depend on this. With text, the open for writing empties the old file first.
        if (!ini.isEmpty()) {
            QFile file(iniFileName());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        // The window holds a reference to the session, so it has to go before the assignment below
        // destroys the old session. In the other order the old window would be destroyed over a
        // session that is gone.
        form.reset();
        session = std::make_unique<CatalogueSession>(catalogue->fileName());
        // The last member wraps fitPicture to count its calls. A test can then tell a new decoding
        // from a mere new layout of the picture already decoded, which look the same on the
        // window. The lambda uses the fixture through this, which holds because the fixture
        // outlives the window.
        form = std::make_unique<TMainForm>(*session,
                                           MainFormSetup{iniFileName(), programFolder(), &dialogs, &system,
                                                         [this](const QString& file, int height) {
                                                             ++fittings;
                                                             return fitPicture(file, height);
                                                         }});
    }

    QString iniFileName() const { return catalogue->dir().path() + "Fotarium.Ini"; }
    QString programFolder() const { return catalogue->dir().path(); }
    // Makes a real JPEG below pics/ and returns its full path. The name may contain a subfolder,
    // as in "2019/d.jpg". The format is given by name, so it does not depend on how the file name
    // ends.
    QString picture(const QString& name, const QSize& size = {40, 30}) const
    {
        QImage image(size, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels. The fill gives each picture the same known
        // content, so that pictures of one size do not differ by chance in the duplicate searches.
        image.fill(Qt::darkCyan);
        const QString file = catalogue->dir().path() + "pics/" + name;
        // Written first for its folder: QImage::save does not create missing folders, it fails.
        // The save then replaces this placeholder with the picture.
        catalogue->dir().write("pics/" + name);
        image.save(file, "JPEG");
        return file;
    }
    QString pics() const { return catalogue->dir().path() + "pics/"; }

    ScriptedDialogs dialogs;
    ScriptedSystemSeam system;
    std::unique_ptr<test::TempCatalogue> catalogue;
    std::unique_ptr<CatalogueSession> session; // outlives the window, as in the program
    std::unique_ptr<TMainForm> form;
    int fittings = 0; // pictures decoded for display
};

// A record for the fixture catalogue. The program puts a file's name together as Path followed by
// Name with nothing between, so path has to end with a slash. Ref is what the tests pass to
// Locate, and it need not follow the order of the names. ID and Size are the same in each row, as
// no test here looks at them.
FixtureRow row(qint64 ref, const QString& name, const QString& path, const QString& dateTime,
               const QString& tag = {})
{
    FixtureRow fixture;
    fixture.Ref = ref;
    fixture.ID = 1;
    fixture.Name = name;
    fixture.Path = path;
    fixture.DateTime = dateTime;
    fixture.Tag = tag;
    fixture.Size = 10;
    return fixture;
}

} // namespace

TEST_F(MainFormTest, NewUserStartsWithDefaultsOnTheViewPage)
{
    start();
    // The expected values come from a default Settings object, so a changed default needs no
    // change here. What is tested is that a start without a settings file leaves the defaults
    // alone.
    const Settings defaults;
    EXPECT_EQ(form->settings.AutoSizeStr, defaults.AutoSizeStr);
    EXPECT_EQ(form->settings.ElapseStr, defaults.ElapseStr);
    EXPECT_EQ(form->settings.Grad3Str, defaults.Grad3Str);
    EXPECT_EQ(form->settings.FolderStr, "/");
    EXPECT_EQ(session->MaxRef, 0);
    EXPECT_EQ(session->LastRef, 0);
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabView);
    // With no records the counts stay blank after the start. They do not read "0"; that appears
    // once a command has refreshed them, as the test of "Delete" on an empty catalogue shows.
    for (QLabel* count : {form->Label2, form->Label4, form->EdNo, form->EdCnt})
        EXPECT_TRUE(count->text().isEmpty()) << count->objectName().toStdString();
    EXPECT_TRUE(form->EdDir->text().isEmpty());
    EXPECT_FALSE(form->Pic->hasPicture());
    EXPECT_EQ(form->AutoSize1->text(), "AutoSize : Yes");
    EXPECT_EQ(form->Header1->startColour(), QColor(0, 0, 255));
    EXPECT_TRUE(dialogs.calls.empty());
    // The window is centred by its outer size. The frame's geometry is compared, not the inner
    // one, because a title bar would otherwise shift the expected corner.
    const QRect frame = form->frameGeometry();
    EXPECT_EQ(frame.topLeft(), centredFramePosition(frame.size(), form->screen()->availableGeometry()));
}

// The rows are given out of name order, with the higher Ref first, so that a start which took the
// first row or the lowest Ref as its rule would be told apart from one that goes by Name. Only
// a.jpg exists as a file, as b.jpg is not to be shown.
TEST_F(MainFormTest, StartShowsTheFirstPictureInNameOrderAndTheCounts)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    const QString first = picture("a.jpg", {400, 300});
    start({row(7, "b.jpg", pics(), "2001-01-01", "y"), row(3, "a.jpg", pics(), "2002-01-01")});
    EXPECT_EQ(session->MaxRef, 7);
    EXPECT_EQ(session->LastRef, 7); // b.jpg is last by Name
    EXPECT_EQ(form->Header1->caption(), first);
    EXPECT_TRUE(form->Pic->hasPicture());
    // The panel takes the picture's proportions at the full height. The multiplication comes
    // first, as these are integers: at a height of 572 it gives 228800 / 300 = 762, while 400 /
    // 300 on its own would be cut to 1.
    EXPECT_EQ(form->ImagePanel->width(), form->Panel1->height() * 400 / 300);
    EXPECT_EQ(form->Label2->text(), "1");
    EXPECT_EQ(form->EdCnt->text(), "2");
    // The count walked to the end: the last record is current.
    EXPECT_EQ(form->Pix().field(Field::Name).AsString(), "b.jpg");
}

TEST_F(MainFormTest, StartDecodesThePictureOnceAndResizesTogetherFitOnce)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    picture("a.jpg", {400, 300});
    create({row(1, "a.jpg", pics(), "2001-01-01")});
    // The spy has to be connected before the window is shown, since the one decoding it is to
    // count happens during the first activation. That is why this test uses create() and shows the
    // window itself.
    QSignalSpy decodes(form->Pic, &PictureView::pictureChanged);
    form->show();
    QCoreApplication::processEvents();
    // A second pass, for work that the first pass itself put in the queue. Counting after one pass
    // could miss a second decoding that was still waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(decodes.count(), 1);
    EXPECT_EQ(form->ImagePanel->width(), form->Panel1->height() * 400 / 300);
    // Fitted, the picture fills its panel inside the frame.
    EXPECT_EQ(form->Pic->geometry(), form->ImagePanel->contentsRect().adjusted(1, 1, -1, -1));

    // Dragging an edge: the columns follow each step, the picture is fitted
    // once, from what was decoded (a lower panel needs no new decode).
    const int column = form->PixGrid->columnWidth(1);
    // No events are processed between the steps, so all three resizes are done before any queued
    // fitting can run. The window ends 300 wider and 150 lower. The column width is checked before
    // the events are processed and the picture after them, which fixes that the columns follow at
    // once and the fitting comes later.
    for (int step = 1; step <= 3; ++step)
        form->resize(form->width() + 100, form->height() - 50);
    EXPECT_GT(form->PixGrid->columnWidth(1), column);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(decodes.count(), 1);
    EXPECT_EQ(form->ImagePanel->width(), form->Panel1->height() * 400 / 300);
}

// A resize only lays out the picture on display again when the current record
// still names its file, unchanged, and what was decoded covers the new height.
TEST_F(MainFormTest, AResizeDecodesOnlyWhenThePictureOnDisplayCannotServe)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    picture("a.jpg", {1600, 1200}); // decoded at 1/2 for a panel of 572: 600 high
    const QString second = picture("b.jpg", {300, 400});
    create({row(1, "a.jpg", pics(), "2001-01-01"), row(2, "b.jpg", pics(), "2002-01-01")});
    form->show();
    QCoreApplication::processEvents();
    Dataset& pix = form->Pix();
    // After the start the last record is current. Going to the first and double-clicking puts
    // a.jpg on display as the current record's picture, which a resize needs in order to reuse it.
    // The baseline of the counter is taken after this, so that the start's own decodings do not
    // count.
    pix.First();
    form->PixGridDblClick();
    const int before = fittings;
    const auto resizeBy = [this](int dy) {
        form->resize(form->width(), form->height() + dy);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };

    // 572 - 60 = 512 high, still covered by the 600 lines decoded, so the picture is only laid out
    // again. The width check shows that the layout did follow.
    resizeBy(-60);
    EXPECT_EQ(fittings, before);
    EXPECT_EQ(form->ImagePanel->width(), form->Panel1->height() * 4 / 3);
    resizeBy(100); // 612 high: the half-size decode no longer covers it
    EXPECT_EQ(fittings, before + 1);
    EXPECT_EQ(form->Pic->picture().height(), 1200);
    // 582 high, and now the picture is held at its full 1200 lines. Going back below 600 is no
    // reason to decode the smaller form again.
    resizeBy(-30);
    EXPECT_EQ(fittings, before + 1);

    // The record moved without a double click: the resize shows its picture.
    pix.Next();
    // Two things change at once, the height to 572 and the record. The record is what forces the
    // decoding here, as the height alone would be covered by the picture held. The width shows
    // which file is on display: b.jpg is 300 by 400, so 3 / 4 of the height.
    resizeBy(-10);
    EXPECT_EQ(fittings, before + 2);
    EXPECT_EQ(form->ImagePanel->width(), form->Panel1->height() * 3 / 4);
    // b.jpg is 400 high, less than the panel, and still it is not decoded again. A picture held at
    // its full size has no more lines to give, so a taller panel alone must not cause a decoding
    // on each resize.
    resizeBy(-10);
    EXPECT_EQ(fittings, before + 2);

    // The file changed since it was decoded.
    QImage other(300, 400, QImage::Format_RGB32);
    other.fill(Qt::red);
    other.save(second, "JPEG", 50);
    // Leaves the access time as it is and sets the modification time five seconds ahead. The
    // rewrite above may fall into the same clock tick as the first save, and the times would then
    // be equal. The pixel size is the same as before, so it cannot give the change away either.
    const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(second).constData(), later, 0), 0);
    resizeBy(-10);
    EXPECT_EQ(fittings, before + 3);
}

TEST_F(MainFormTest, TheDesignSizesHoldBeforeTheFirstFitting)
{
    // Started without records, so no picture is fitted and the sizes are still those of the
    // design. The page is switched because the search grid's size is checked too, and a page gets
    // its layout when it is shown.
    start();
    form->PageControl->setCurrentWidget(form->TabSearch);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Panel1->height(), 572);
    EXPECT_EQ(form->Pic->size(), QSize(640, 480));
    EXPECT_EQ(form->PixGrid->size(), QSize(865, 574));
    EXPECT_EQ(form->PixGrid1->size(), QSize(202, 570));
}

// At the start a missing file is passed over in silence, with no question about removing its
// record. The question belongs to the double click and to Enter, and is tested there.
TEST_F(MainFormTest, AMissingFirstPictureShowsNothingAndNoCounts)
{
    start({row(1, "gone.jpg", "/nowhere/", "2001-01-01")});
    EXPECT_FALSE(form->Pic->hasPicture());
    EXPECT_TRUE(form->Label4->text().isEmpty());
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MainFormTest, WideningTheWindowScalesTheSearchGridColumns)
{
    start();
    // Widths set to known values, so that the expected ones can be worked out: the window goes
    // from 1000 to 1500, a factor of 1.5. 36 becomes 54 and 254 becomes 381. Halves are rounded
    // up, as 261 gives 391.5 and then 392, and 149 gives 223.5 and then 224.
    const int design[] = {36, 254, 261, 149, 56, 68};
    for (int column = 0; column < 6; ++column)
        form->PixGrid->setColumnWidth(column, design[column]);
    // The widths follow the outer width, frame included.
    form->LastFormWidth = 1000;
    // resize() takes the size without the frame, while the columns follow the size with it.
    // Subtracting the frame makes the outer width exactly 1500 on a platform with window borders
    // and on one without.
    const int frame = form->frameGeometry().width() - form->width();
    form->resize(1500 - frame, form->height());
    QCoreApplication::processEvents();
    const int widened[] = {54, 381, 392, 224, 84, 102};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(form->PixGrid->columnWidth(column), widened[column]) << column;
    EXPECT_EQ(form->LastFormWidth, 1500);
}

TEST_F(MainFormTest, ActivationNormalisesTheDateOrder)
{
    // Two orders are accepted as they are. The first stored value is neither of them, and
    // activation turns it into "dd/mm/yyyy".
    const std::pair<QByteArray, QString> cases[] = {
        {"yyyy-mm-dd", "dd/mm/yyyy"}, {"mm/dd/yyyy", "mm/dd/yyyy"}, {"dd/mm/yyyy", "dd/mm/yyyy"}};
    for (const auto& [stored, expected] : cases) {
        start({}, "[Detail]\r\nDateFormat=" + stored + "\r\n");
        EXPECT_EQ(form->settings.DateFormat, expected) << stored.constData();
        form.reset();
    }
}

// A second start brings the window to the front; no window of the program
// closed, so FormActivate (which goes back to the "View" page) does not run.
TEST_F(MainFormTest, ComingToTheFrontForASecondStartRunsNoActivation)
{
    start();
    form->PageControl->setCurrentWidget(form->TabSearch);
    form->showMinimized();
    QCoreApplication::processEvents();
    // The Search page was chosen above because an activation would leave it. If the page is still
    // the same after the window is back on the screen, FormActivate did not run.
    bringToFront(*form);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabSearch);
}

TEST_F(MainFormTest, ABadMaskIsLoggedAndTheRestOfTheStartGoesOn)
{
    // The colour stands in the settings beside the bad mask to show how far the creation got.
    // clRed would make the header start at (255, 0, 0), and the test expects that it does not.
    start({}, "[Detail]\r\nMask=abc\r\nGrad1Str=clRed\r\n");
    ASSERT_EQ(dialogs.texts("error").size(), 1);
    EXPECT_EQ(dialogs.texts("error").front(), "'abc' is not a valid integer value.");
    // The colours were not applied: the rest of the creation was skipped.
    EXPECT_NE(form->Header1->startColour(), QColor(255, 0, 0));
    QFile log(programFolder() + "fotarium.Log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The box ends the message with a full stop and the log does not. Only the end of the line is
    // compared, since what stands before the colon is not fixed.
    EXPECT_TRUE(log.readAll().endsWith(":'abc' is not a valid integer value\r\n"));
}

TEST_F(MainFormTest, AMaskOutsideTheListComesBackAsItWasAndAPickChangesIt)
{
    // Reads the saved mask straight from the settings file, without the program's own reader.
    // Lines end in "\r\n" and are split at "\n", so trimmed() takes off the "\r" left over; mid(5)
    // skips "Mask=". Without such a line the result is a null string, which equals neither
    // expected value.
    const auto savedMask = [this] {
        QFile file(iniFileName());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& line : lines)
            if (line.startsWith("Mask="))
                return QString::fromUtf8(line.mid(5).trimmed());
        return QString();
    };
    start({}, "[Detail]\r\nMask=5\r\n");
    // 5 is past the end of the list, so the box has nothing selected. Closing must still write the
    // 5 back and not the -1 of the empty selection.
    EXPECT_EQ(form->FMask->currentIndex(), -1);
    form->close();
    EXPECT_EQ(savedMask(), "5");

    form.reset();
    // Started without ini text, so the window reads the Mask=5 just saved and the box is again at
    // -1. The pick of entry 0 is then a real change. A QComboBox already at 0 would send no
    // signal, and the test would prove nothing.
    start();
    form->FMask->setCurrentIndex(0); // the user picks "*.JPG"
    form->close();
    EXPECT_EQ(savedMask(), "0");
}

// Two moves are needed, because the second has to undo the first: Path goes back to a plain black
// title and the usual column colour, while Name gets the bold red title and the colour of the
// current column. The record's file name also has to appear both in the folder box and in the
// header.
TEST_F(MainFormTest, ColumnChangesMoveTheMarkAndNameTheCurrentFile)
{
    start({row(1, "a.jpg", "/p/", "2001-01-01"), row(2, "b.jpg", "/q/", "2002-01-01")});
    PixTableModel* model = form->PixGrid->pixModel();
    form->PixGrid->setCurrentColumn(1); // Path
    form->PixGrid->setCurrentColumn(2); // Name
    EXPECT_EQ(model->look(1).titleColour, QColor(Qt::black));
    EXPECT_FALSE(model->look(1).titleFont.bold());
    EXPECT_EQ(model->look(1).background, colourFromText(form->settings.Grad3Str));
    EXPECT_EQ(model->look(2).titleColour, QColor(Qt::red));
    EXPECT_TRUE(model->look(2).titleFont.bold());
    EXPECT_EQ(model->look(2).background, colourFromText(form->settings.StartColStr));
    const QString current = form->Pix().field(Field::Path).AsString() + form->Pix().field(Field::Name).AsString();
    EXPECT_EQ(form->EdDir->text(), current);
    EXPECT_EQ(form->Header1->caption(), current);
}

// The sort goes by the column the cell cursor is in, not by the title that was clicked. Each emit
// names a different column from the current one to keep the two apart: title 3 while the cursor is
// in Tag, title 2 while it is in DateTime.
TEST_F(MainFormTest, ATitleClickSortsByTheCurrentColumnAndKeepsTheRecord)
{
    start({row(1, "c.jpg", "/p/", "2003-01-01"), row(2, "a.jpg", "/p/", "2009-01-01"),
           row(3, "b.jpg", "/p/", "2001-01-01", "y")});
    Dataset& pix = form->Pix();
    // Right after start the cell cursor is in Tag, though nothing is marked.
    emit form->PixGrid->titleClick(3);
    EXPECT_EQ(pix.IndexFieldNames(), "Tag");

    // Ref 1 is c.jpg of 2003. By DateTime the order is b.jpg (2001), c.jpg (2003), a.jpg (2009),
    // so the same record stays current but now stands second. RecNo counts from 1.
    pix.Locate(1);
    form->PixGrid->setCurrentColumn(3); // DateTime
    emit form->PixGrid->titleClick(2);  // the Name title
    EXPECT_EQ(pix.IndexFieldNames(), "DateTime");
    EXPECT_EQ(pix.field(Field::Ref).AsInteger(), 1);
    EXPECT_EQ(pix.RecNo(), 2);
}

TEST_F(MainFormTest, ARightClickOpensThePopupAndMovesNothing)
{
    start({row(1, "a.jpg", "/p/", "2001-01-01"), row(2, "b.jpg", "/q/", "2002-01-01"),
           row(3, "c.jpg", "/r/", "2003-01-01")});
    Dataset& pix = form->Pix();
    for (QWidget* page : {form->TabView, form->TabSearch}) {
        form->PageControl->setCurrentWidget(page);
        CatalogueGrid* grid = page == form->TabView ? form->PixGrid1 : form->PixGrid;
        pix.First();
        const QString caption = form->Header1->caption();
        QSignalSpy columnEvents(grid, &CatalogueGrid::colEnter);
        // A cell in the third row and the second column, away from the current cell in row 0 and
        // column 0. If the click moved either the record or the column, the checks below would see
        // it.
        const QRect cell = grid->visualRect(grid->model()->index(2, 1));
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell.center());
        // A real right click also brings the menu request; QTest's does not.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(grid->viewport(), &menu);
        const std::string name = grid->objectName().toStdString();
        EXPECT_TRUE(form->PopupMenu1->isVisible()) << name;
        form->PopupMenu1->hide();
        EXPECT_EQ(pix.currentRow(), 0) << name;
        // Bof is set by First and would be cleared by a step, so it also catches a move that went
        // away and came back to row 0.
        EXPECT_TRUE(pix.Bof()) << name;
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0)) << name;
        EXPECT_EQ(grid->currentColumn(), 0) << name;
        EXPECT_EQ(columnEvents.count(), 0) << name;
        EXPECT_EQ(form->Header1->caption(), caption) << name;
    }
}

TEST_F(MainFormTest, UntagFollowsTagInThePopupAndClearsAnyTagOfTheCurrentRecord)
{
    start({row(1, "a.jpg", "/p/", "2001-01-01", "Y"), row(2, "b.jpg", "/p/", "2002-01-01", "y"),
           row(3, "c.jpg", "/p/", "2003-01-01")});
    EXPECT_EQ(form->PopupMenu1->actions(), (QList<QAction*>{form->Copy1, form->Delete1, form->ag1, form->Untag1}));
    EXPECT_EQ(form->Untag1->objectName(), "Untag1");
    EXPECT_EQ(form->Untag1->text(), "Untag");
    Dataset& pix = form->Pix();
    const QString counted = form->Label2->text();
    // One record with "y", one with "Y" and one without a tag. Untagging the last must be
    // harmless, and none of the three may move the current record.
    for (qint64 ref : {2, 1, 3}) {
        ASSERT_TRUE(pix.Locate(ref));
        form->Untag1->trigger();
        EXPECT_EQ(pix.field(Field::Ref).AsInteger(), ref);
    }
    // Asked of the database itself and not of the dataset, so it proves that the change was
    // stored. An untagged record has NULL here; an empty text would be counted and fail the test.
    EXPECT_EQ(test::queryColumn(catalogue->fileName(), "SELECT count(*) FROM MyPics WHERE Tag IS NOT NULL"), QStringList{"0"});
    EXPECT_EQ(form->Label2->text(), counted); // the counts wait for the next refresh

    form->close();
    catalogue = std::make_unique<test::TempCatalogue>();
    start();
    form->Untag1->trigger(); // nothing to act on
    EXPECT_EQ(form->Pix().RecordCount(), 0);
}

TEST_F(MainFormTest, GridAlternateCancelledStillWarnsAndKeepsTheSetting)
{
    start();
    // Without a value the colour dialog counts as cancelled. The notice about the restart comes
    // all the same, and the setting keeps its default.
    dialogs.colours.push_back(std::nullopt);
    form->GridAlt1Click();
    EXPECT_EQ(dialogs.texts("notice"), QStringList{"This colour change require a re-start"});
    EXPECT_EQ(form->settings.Grad4Str, "$00FFCACA");

    dialogs.colours.push_back(QColor(255, 128, 0));
    form->Colour1Click();
    // Colours are stored as "$00" followed by blue, green and red, the reverse of QColor's order.
    // QColor(255, 128, 0) has blue 00, green 80 and red FF, which gives "$000080FF".
    EXPECT_EQ(form->settings.Grad1Str, "$000080FF");
    EXPECT_EQ(form->Header1->startColour(), QColor(255, 128, 0));
    EXPECT_EQ(dialogs.texts("notice").size(), 1); // the gradient colours need no restart
}

TEST_F(MainFormTest, TheGridPaintsAlternateRowsAndTheCurrentRow)
{
    std::vector<FixtureRow> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back(row(i, QStringLiteral("%1.jpg").arg(i), "/p/", "2001-01-01"));
    start(rows);
    form->PageControl->setCurrentWidget(form->TabSearch);
    form->Pix().Locate(4);
    CatalogueGrid* grid = form->PixGrid;
    grid->resize(900, 400);
    const QImage shot = grid->grab().toImage();
    const QColor column = colourFromText(form->settings.Grad3Str);
    const QColor alternate = colourFromText(form->settings.Grad4Str);
    const QColor highlight = colourFromText(form->settings.StartColStr);
    // Counted from 1, the odd rows have the alternate colour and the even rows the column colour.
    // Row 4 would have the column colour but is the current one, and the highlight wins over both.
    const QColor expected[] = {alternate, column, alternate, highlight, alternate};
    for (int r = 0; r < 5; ++r) {
        // The right end of the wide Path cell holds no text.
        const QRect cell = grid->visualRect(grid->model()->index(r, 1));
        // visualRect gives the place within the viewport, while the image is of the whole grid
        // with its headers. mapTo adds the difference; without it the pixel would be taken from a
        // spot too far up and to the left.
        const QPoint at = grid->viewport()->mapTo(grid, cell.topRight() + QPoint(-3, cell.height() / 2));
        EXPECT_EQ(shot.pixelColor(at), expected[r]) << "row " << r + 1;
    }
}

TEST_F(MainFormTest, TimerTicksStepTheShow)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    picture("a.jpg");
    const QString second = picture("b.jpg");
    start({row(1, "a.jpg", pics(), "2001-01-01"), row(2, "b.jpg", pics(), "2002-01-01")});
    // The start leaves the last record current, where the show would have nothing to step to. From
    // the first one, a single tick leads to b.jpg.
    form->Pix().First();
    form->Fwd1->trigger();
    auto* timerNext = form->findChild<QTimer*>("TimerNext");
    ASSERT_NE(timerNext, nullptr);
    timerNext->setInterval(1); // not two seconds of waiting
    QEventLoop loop;
    // Queued, so the window's own connection has run when the loop ends.
    QObject::connect(timerNext, &QTimer::timeout, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // Ends the loop with 1 when no tick comes, so that a broken timer fails the test and does not
    // hang it. The loop is also the context object, so the lambda is not called after the loop is
    // gone.
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
    ASSERT_EQ(loop.exec(), 0) << "no tick";
    EXPECT_EQ(form->Header1->caption(), second);
    form->Stop1->trigger();
}

// Seven records a..g in one folder (by default one that is gone), b, d and f
// tagged. By Name they list a..g; by Tag the untagged come first: a c e g b d f.
std::vector<FixtureRow> sevenRecords(const QString& path = "/gone/")
{
    std::vector<FixtureRow> rows;
    // The odd values of i are b, d and f, which get the tag. Refs run from 1 to 7 and the dates
    // ascend with the names, so neither can explain the different order that sorting by Tag gives.
    for (int i = 0; i < 7; ++i) {
        const QString name = QChar('a' + i) + QStringLiteral(".jpg");
        rows.push_back(row(i + 1, name, path, QStringLiteral("2001-01-0%1").arg(i + 1),
                           i % 2 == 1 ? QStringLiteral("y") : QString()));
    }
    return rows;
}

TEST_F(MainFormTest, RemovingARecordMakesTheFollowingOneCurrentWithTheGridsOnScreen)
{
    enum class At { First, Middle, Last };
    struct Case {
        const char* sort;
        At at;
        const char* removed;
        const char* current; // the record current afterwards
        bool bof, eof;
    };
    // Removing the first record makes the next one current and Bof true, and removing one from the
    // middle makes its follower current with neither flag set. For the last there is no follower,
    // so the one before it becomes current, with Eof true. By Tag, row 3 is g.jpg, counted from 0
    // in a c e g b d f, and its follower is b.jpg.
    const Case cases[] = {
        {"Name", At::First, "a.jpg", "b.jpg", true, false},
        {"Name", At::Middle, "d.jpg", "e.jpg", false, false},
        {"Name", At::Last, "g.jpg", "f.jpg", false, true},
        {"Tag", At::First, "a.jpg", "c.jpg", true, false},
        {"Tag", At::Middle, "g.jpg", "b.jpg", false, false},
        {"Tag", At::Last, "f.jpg", "d.jpg", false, true},
    };
    // The navigators' Delete (OK) and the missing file's question (Yes).
    const std::pair<const char*, std::function<void(TMainForm&)>> removals[] = {
        {"navigator", [](TMainForm& f) { f.Navigator1->button(RecordNavigator::Delete)->click(); }},
        {"search navigator", [](TMainForm& f) { f.DBNavigator1->button(RecordNavigator::Delete)->click(); }},
        {"missing file", [](TMainForm& f) { f.PixGridDblClick(); }},
    };
    // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
    // types, and the list in braces needs one common type.
    for (QWidget* (*page)(TMainForm&) : {+[](TMainForm& f) { return f.TabView; },
                                         +[](TMainForm& f) { return f.TabSearch; }}) {
        for (const auto& [how, remove] : removals) {
            for (const Case& c : cases) {
                form.reset();
                // The catalogue goes too, so that start() makes a new one with all seven records.
                // Kept, it would still be short of the record that the round before removed.
                catalogue.reset();
                start(sevenRecords());
                form->PageControl->setCurrentWidget(page(*form));
                Dataset& pix = form->Pix();
                pix.SetIndexFieldNames(QLatin1String(c.sort));
                if (c.at == At::First)
                    pix.First();
                else if (c.at == At::Last)
                    pix.Last();
                else
                    pix.moveTo(3);
                // Checks the preparation: the sort and the move must have led to the record that
                // the case names, or the checks after the removal would mean nothing.
                ASSERT_EQ(pix.field(Field::Name).AsString(), c.removed);
                dialogs.answers = {true};
                remove(*form);
                const std::string label = std::string(how) + " on " + page(*form)->objectName().toStdString()
                    + ", " + c.sort + ", removing " + c.removed;
                EXPECT_EQ(pix.RecordCount(), 6) << label;
                EXPECT_EQ(pix.field(Field::Name).AsString(), c.current) << label;
                EXPECT_EQ(pix.Bof(), c.bof) << label;
                EXPECT_EQ(pix.Eof(), c.eof) << label;
                for (CatalogueGrid* grid : {form->PixGrid1, form->PixGrid})
                    EXPECT_EQ(grid->currentIndex().row(), pix.currentRow()) << label;
            }
        }
    }
}

// The files exist this time, unlike in the test above, as two of the commands delete files as well
// as records. "Delete" acts on the current record, d.jpg at row 3, while the other two act on the
// tagged b, d and f wherever the cursor is.
TEST_F(MainFormTest, TheListCommandsRemoveWhatTheyNameAndCountWithTheGridsOnScreen)
{
    struct Case {
        const char* command;
        std::function<void(TMainForm&)> run;
        const char* left; // the names left, by Name
    };
    const Case cases[] = {
        {"Delete", [](TMainForm& f) { f.DeleteBtn->click(); }, "a.jpg b.jpg c.jpg e.jpg f.jpg g.jpg"},
        {"Clr Tag", [](TMainForm& f) { f.ClrBtn->click(); }, "a.jpg c.jpg e.jpg g.jpg"},
        {"Del Tag", [](TMainForm& f) { f.DelTagBtn->click(); }, "a.jpg c.jpg e.jpg g.jpg"},
    };
    for (const Case& c : cases) {
        form.reset();
        catalogue = std::make_unique<test::TempCatalogue>();
        for (char name = 'a'; name <= 'g'; ++name)
            catalogue->dir().write(QStringLiteral("pics/%1.jpg").arg(name), "picture");
        start(sevenRecords(pics()));
        form->PageControl->setCurrentWidget(form->TabSearch);
        Dataset& pix = form->Pix();
        pix.moveTo(3);
        dialogs.answers = {true};
        c.run(*form);
        QStringList names;
        // textAt reads a row without making it current. Walking the dataset here would move the
        // cursor and spoil the checks of its place that follow.
        for (int r = 0; r < pix.RecordCount(); ++r)
            names << pix.textAt(r, Field::Name);
        EXPECT_EQ(names.join(' '), c.left) << c.command;
        // The count walked the list: its last record is current, in both grids too.
        EXPECT_EQ(pix.currentRow(), pix.RecordCount() - 1) << c.command;
        EXPECT_TRUE(pix.Eof()) << c.command;
        for (CatalogueGrid* grid : {form->PixGrid1, form->PixGrid})
            EXPECT_EQ(grid->currentIndex().row(), pix.currentRow()) << c.command;
    }
}

TEST_F(MainFormTest, DeleteWithAnEmptyCatalogueAsksNothing)
{
    start();
    // The question names the current record's file, and there is none. The command still refreshes
    // the count, which the start had left blank.
    form->DeleteBtnClick();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(form->EdCnt->text(), "0");
}

// A delete that a stop cut short before its commit is undone as the window
// is made; then "Delete" and "Del Tag" ask with their own texts and delete.
TEST_F(MainFormTest, StartSettlesADeleteCutShortAndTheDeleteCommandsAsk)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    const QString a = picture("a.jpg");
    const QString b = picture("b.jpg");
    const QString aside = pics() + ".a.jpg.fotarium-deleting";
    // Recreates the state of a delete that stopped halfway: the file is renamed, its record is
    // still in the catalogue, and the journal says where it went.
    ASSERT_TRUE(QFile::rename(a, aside));
    struct stat info;
    // The journal keeps the device and inode numbers next to the two paths, so the file set aside
    // can be told from another one that has the same name. The journal line has to carry the real
    // numbers for the window to recognise the file. lstat describes the entry itself and does not
    // follow a link.
    ASSERT_EQ(::lstat(QFile::encodeName(aside).constData(), &info), 0);
    DeleteJournal(catalogue->fileName())
        .add({{1, QFile::encodeName(a), QFile::encodeName(aside), info.st_dev, info.st_ino}});
    start({row(1, "a.jpg", pics(), "2001-01-01", "y"), row(2, "b.jpg", pics(), "2002-01-01", "y")});
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(aside));
    EXPECT_TRUE(dialogs.calls.empty());

    // One answer for each command. "Delete" takes b.jpg, which leaves the tagged a.jpg for "Del
    // Tag". The texts are compared letter for letter, the two spaces before the path included.
    dialogs.answers = {true, true};
    form->DeleteBtnClick(); // the last record by Name is current after the counts
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_EQ(form->EdCnt->text(), "1");
    form->DelTagBtnClick();
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(form->EdCnt->text(), "0");
    EXPECT_EQ(dialogs.texts("askYesNo"),
              (QStringList{"PERMENANTLY Delete  " + b + " ?", "PERMENANTLY Delete ALL Tagged Files ?"}));
    EXPECT_TRUE(dialogs.texts("error").isEmpty());
}

// Files a stop left in the trash whose places cannot be given back (another
// file took each one's own place since): the box names the first twenty, each
// at its place in the trash, and the log keeps them all.
TEST_F(MainFormTest, TheStartBoxNamesTwentyFilesLeftInTheTrashAndTheLogAll)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    const test::TrashFolder trash(catalogue->dir());
    std::vector<FixtureRow> rows;
    std::vector<PendingDelete> lines;
    QStringList places;
    for (int i = 1; i <= 25; ++i) {
        const QString name = QStringLiteral("n%1.jpg").arg(i);
        const QString place = catalogue->dir().write("xdg/Trash/files/" + name, "ours");
        catalogue->dir().write("xdg/Trash/info/" + name + ".trashinfo", "[Trash Info]\n");
        // A different file at each original place. The files in the trash cannot go back without
        // overwriting it, so the start has to report them and leave both sides alone.
        catalogue->dir().write("pics/" + name, "another");
        struct stat info;
        ASSERT_EQ(::lstat(QFile::encodeName(place).constData(), &info), 0);
        // The last value is set here, where the second path is a place in the trash. The journal
        // line in the test above, for a file renamed within its own folder, leaves it out.
        lines.push_back({i, QFile::encodeName(pics() + name), QFile::encodeName(place), info.st_dev, info.st_ino, true});
        rows.push_back(row(i, name, pics(), "2001-01-01"));
        places << place;
    }
    DeleteJournal(catalogue->fileName()).add(lines);
    start(rows);

    // The first error; the window then shows the first record, which is no picture.
    ASSERT_FALSE(dialogs.texts("error").isEmpty());
    const QStringList box = dialogs.texts("error").front().split("\r\n");
    // One heading, twenty files and the line with the rest: 1 + 20 + 1 = 22. Of 25 files, 5 are
    // left for that last line.
    ASSERT_EQ(box.size(), 22);
    EXPECT_EQ(box.last(), "... and 5 more.");
    EXPECT_TRUE(box[1].contains(places.front())) << box[1].toStdString();
    QFile log(programFolder() + "fotarium.Log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // The log has no such limit, so each of the 25 places must be in it. The files themselves stay
    // in the trash, as the last check shows.
    for (const QString& place : places)
        EXPECT_TRUE(logged.contains(place + QStringLiteral("):"))) << place.toStdString();
    EXPECT_EQ(trash.files().size(), 25);
}

// "Delete to Trash" sits in the Configure menu and shows TrashStr; when on,
// "Delete" (from the popup too) and "Del Tag" ask their own questions and
// move the files to the trash.
TEST_F(MainFormTest, DeleteToTrashIsASwitchInConfigureAndTheDeleteCommandsFollowIt)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    const test::TrashFolder trash(catalogue->dir());
    const QString a = picture("a.jpg");
    const QString b = picture("b.jpg");
    start({row(1, "a.jpg", pics(), "2001-01-01", "y"), row(2, "b.jpg", pics(), "2002-01-01", "y")},
          "[Detail]\r\nTrashStr=Yes\r\n");

    QMenu* configure = nullptr;
    for (QAction* menu : form->menuBar()->actions())
        if (menu->text() == "Configure")
            configure = menu->menu();
    ASSERT_TRUE(configure);
    const QList<QAction*> items = configure->actions();
    const qsizetype at = items.indexOf(form->Trash1);
    // One check for two conditions. indexOf gives -1 when the item is not in the menu at all, and
    // from 2 on there are two items before it, so the accesses at - 1 and at - 2 stay within the
    // list.
    ASSERT_GE(at, 2);
    EXPECT_EQ(form->Trash1->objectName(), "Trash1");
    EXPECT_EQ(form->Trash1->text(), "Delete to Trash");
    EXPECT_TRUE(items[at - 1]->isSeparator());
    EXPECT_EQ(items[at - 2], form->Same1);
    EXPECT_FALSE(form->Trash1->statusTip().isEmpty());
    EXPECT_TRUE(form->Trash1->isCheckable());
    EXPECT_TRUE(form->Trash1->isChecked());

    dialogs.answers = {true, true};
    form->Delete1->trigger(); // the last record by Name is current after the counts
    EXPECT_EQ(form->EdCnt->text(), "1");
    form->DelTagBtn->click();
    EXPECT_EQ(form->EdCnt->text(), "0");
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_EQ(trash.files(), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(dialogs.texts("askYesNo"), (QStringList{"Move to Trash  " + b + " ?", "Move ALL Tagged Files to Trash ?"}));
    EXPECT_TRUE(dialogs.texts("error").isEmpty());

    // The mark follows the setting, clicked from the menu or from code.
    for (const char* after : {"No", "Yes", "No"}) {
        form->Trash1->trigger();
        EXPECT_EQ(form->settings.TrashStr, after);
        EXPECT_EQ(form->Trash1->isChecked(), form->settings.TrashStr == "Yes");
    }
    // Called directly, the action is not clicked and Qt does not toggle its mark. The mark can
    // then only be right if the handler sets it from the setting. The second call turns the switch
    // off again, and that is the value expected in the saved file.
    form->Trash1Click();
    EXPECT_TRUE(form->Trash1->isChecked());
    form->Trash1Click();
    form->close();
    QFile ini(iniFileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("\r\nTrashStr=No\r\n"));
}

// Three of the four files count. B.JPG shows that the case of the ending does not matter and
// 2019/d.jpg that subfolders are searched, while c.png does not match the mask.
TEST_F(MainFormTest, AddingAFolderCataloguesItsPicturesAndEndsOnTheViewPage)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    picture("a.jpg");
    picture("B.JPG");
    picture("2019/d.jpg");
    catalogue->dir().write("pics/c.png", "not a jpeg");
    start();
    form->PageControl->setCurrentWidget(form->TabSearch);
    form->EdDir->setText(pics());
    dialogs.answers = {true};
    form->AddBtnClick();
    ASSERT_EQ(dialogs.texts("askYesNo"),
              QStringList{"Add these 3 Files ( and check for duplicate Records ) ?"});
    EXPECT_EQ(form->EdCnt->text(), "3");
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabView);
    EXPECT_FALSE(form->Lister->isVisible());
    EXPECT_TRUE(form->Pic->hasPicture());

    // The same folder again adds nothing.
    form->EdDir->setText(pics());
    dialogs.answers = {true};
    form->AddBtnClick();
    EXPECT_EQ(form->EdCnt->text(), "3");
}

// A plain TEST, since the fixture would make a catalogue. The session and the window stand in one
// try block, so it does not matter which of them refuses, as long as the message names the file.
// The last check makes sure that the attempt did not leave an empty catalogue behind for the next
// start to accept.
TEST(MainFormStart, WithoutACatalogueNothingIsCreated)
{
    test::TempDir dir;
    const QString missing = dir.path() + "none/Fotarium.db";
    ScriptedDialogs dialogs;
    try {
        CatalogueSession session(missing);
        TMainForm form(session, MainFormSetup{dir.path() + "Fotarium.Ini", dir.path(), &dialogs, nullptr, {}});
        FAIL() << "the window opened without a catalogue";
    } catch (const std::exception& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(missing));
    }
    EXPECT_FALSE(QFile::exists(missing));
}

// The list read on the other core while the window is built: a read that
// fails stops the window with its reason, as a read at once does.
TEST(MainFormStart, AListThatCannotBeReadAsideStopsTheWindowWithTheReason)
{
    test::TempDir dir;
    const QString fileName = dir.path() + "NoTag.db";
    test::writeCatalogueWithoutTag(fileName);
    ScriptedDialogs dialogs;
    // With Aside the constructor returns before the list is read, which is why it stands outside
    // the try block. The failure on the other thread has to be carried over and thrown again while
    // the window is built. The catalogue lacks the Tag column, and the reason has to say so.
    CatalogueSession session(fileName, CatalogueSession::ListReading::Aside);
    try {
        TMainForm form(session, MainFormSetup{dir.path() + "Fotarium.Ini", dir.path(), &dialogs, nullptr, {}});
        FAIL() << "the window opened without its list";
    } catch (const std::exception& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("Tag")) << error.what();
    }
}

TEST_F(MainFormTest, TypedMaskAndStepTimeFollowTheirRules)
{
    start();
    // The setting holds the place in the list and not the text. "*.BMP" is not in the list and
    // gives "-1"; "*.JPG" is its first entry and gives "0".
    form->FMask->setEditText("*.BMP");
    EXPECT_EQ(form->settings.Mask, "-1");
    form->FMask->setEditText("*.JPG");
    EXPECT_EQ(form->settings.Mask, "0");
    // Two seconds is the shortest step. Less is replaced in the box at once with "2", while the 5
    // below stays as typed.
    for (const char* typed : {"1", "0"}) {
        form->Elapsed->setText(typed);
        EXPECT_EQ(form->Elapsed->text(), "2") << typed;
    }
    form->Elapsed->setText("5");
    EXPECT_EQ(form->Elapsed->text(), "5");
}

TEST_F(MainFormTest, AFailedImportShowsItsBoxAndLogsTheFileAndTheReason)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    const QString old = picture("old.jpg");
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // 1975 lies before the years that the import accepts, so the import stops at this file.
        // The block around this closes the file before the import reads it.
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(1975, 6, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    start();
    form->EdDir->setText(pics());
    dialogs.answers = {true};
    form->AddBtnClick();
    // The box keeps to its general text, and the file and the reason are found in the log alone.
    // Both are needed to see what went wrong.
    EXPECT_EQ(dialogs.texts("notice"), QStringList{"Error adding files, they may already exist."});
    QFile log(programFolder() + "fotarium.Log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 2); // one line and its end
    EXPECT_TRUE(lines.front().endsWith(":The import stopped at " + old.toUtf8() + ": The modification time of "
                                       + old.toUtf8() + " lies outside the years 1980 to 2107.\r"))
        << lines.front().toStdString();
}

TEST_F(MainFormTest, AFifoAtARecordsPathGivesTheLoadErrorInsteadOfHanging)
{
    // A plain open of the fifo would wait for a writer for ever, at the start
    // and at the double click: the test's time limit stops a regression.
    catalogue = std::make_unique<test::TempCatalogue>();
    QDir().mkpath(pics());
    const QString fifo = pics() + "fifo.jpg";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    start({row(1, "fifo.jpg", pics(), "2001-01-01")});
    EXPECT_FALSE(form->Pic->hasPicture());
    // Called directly, the handler's exception comes straight to the test. At the start the same
    // file was passed over without a message, so the two ways of showing a picture treat a failure
    // differently.
    try {
        form->PixGridDblClick();
        ADD_FAILURE() << "the fifo was shown";
    } catch (const std::exception& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), "Cannot load the picture " + fifo + ": it is a fifo, not a file");
    }
    EXPECT_TRUE(dialogs.texts("askYesNo").isEmpty()); // it is there: no offer to remove its record
}

TEST_F(MainFormTest, AFifoAtTheSettingsPathGivesTheLoadErrorAndOneLogLineAndStaysAFifo)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    // The fifo must be there before the window reads its settings. start() gets no ini text here,
    // because writing one would open the fifo in create() and wait for a reader.
    ASSERT_EQ(mkfifo(QFile::encodeName(iniFileName()).constData(), 0644), 0);
    start();
    EXPECT_EQ(dialogs.texts("error"), QStringList{"Exception : Failed to load from IniFile."});
    QFile log(programFolder() + "fotarium.Log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 2); // one line and its end
    EXPECT_TRUE(lines.front().endsWith(":Unable to read " + iniFileName().toUtf8() + ": it is a fifo, not a file\r"))
        << lines.front().toStdString();
    form->close();
    // The box as designed; the log with the reason after it.
    EXPECT_EQ(dialogs.texts("error").last(), "Unable to write to " + iniFileName() + ".");
    // Reads the same open file again from its beginning, to see the line that closing the window
    // has added. The parts are the line from the start, the line from the close and the empty rest
    // after the last "\n".
    log.seek(0);
    const QList<QByteArray> closed = log.readAll().split('\n');
    ASSERT_EQ(closed.size(), 3);
    EXPECT_TRUE(closed[1].endsWith(":Unable to write to " + iniFileName().toUtf8() + ": Unable to read "
                                   + iniFileName().toUtf8() + ": it is a fifo, not a file\r"))
        << closed[1].toStdString();
    // There, but neither a file nor a folder: the save has not put an ordinary file in the fifo's
    // place.
    EXPECT_TRUE(QFileInfo(iniFileName()).exists() && !QFileInfo(iniFileName()).isFile() && !QFileInfo(iniFileName()).isDir());
}

// "Same Content ?" and "Similar ?" read off the window's thread, with both
// items disabled meanwhile, then tag, refresh the counts and say what they found.
TEST_F(MainFormTest, DuplicateSearchesTagOffTheWindowsThreadAndSayWhatTheyFound)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    // The searches keep their data below the cache folder. Pointing it into the temporary folder
    // keeps this test away from the user's own cache and gives it an empty one; the value from
    // before is put back at the end.
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", (catalogue->dir().path() + "cache").toUtf8());
    const QString a = picture("a.jpg", {64, 48});
    // A byte-for-byte copy, so a.jpg and b.jpg form the one group. c.jpg has its sides swapped and
    // belongs to no group, and gone.jpg has no file and is the one reported as unreadable.
    QFile::copy(a, pics() + "b.jpg");
    picture("c.jpg", {48, 64});
    start({row(1, "a.jpg", pics(), "2001-01-01"), row(2, "b.jpg", pics(), "2002-01-01"),
           row(3, "c.jpg", pics(), "2003-01-01"), row(4, "gone.jpg", pics(), "2004-01-01")});
    // With groups found, the message offers the review (declined here).
    const struct {
        void (TMainForm::*command)();
        const char* kind;
        QString message;
    } cases[] = {
        {&TMainForm::SameContent1Click, "askYesNo",
         "Records Tagged : 1\r\nGroups found : 1\r\nRecords sharing a File with another "
         "Record : 0\r\nFiles that could not be read : 1\r\n\r\nReview the groups now ?"},
        // b.jpg is tagged now: nothing more to tag.
        {&TMainForm::Similar1Click, "notice",
         "Records Tagged : 0\r\nGroups found : 0\r\nRecords sharing a File with another "
         "Record : 0\r\nFiles that could not be read : 1"},
    };
    // The order matters: the first search tags b.jpg, and the second finds the pair already dealt
    // with, so it has no groups and ends with a plain notice and no question.
    for (const auto& c : cases) {
        dialogs.calls.clear();
        QEventLoop loop;
        (form.get()->*c.command)();
        auto* runner = form->findChild<SearchRunner*>();
        ASSERT_TRUE(runner);
        EXPECT_FALSE(form->SameContent1->isEnabled());
        EXPECT_FALSE(form->Similar1->isEnabled());
        // Queued, so the window's own handling of the end of the search has run before the loop
        // returns. The items, the message and the counts are read right after it.
        QObject::connect(runner, &SearchRunner::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec();
        EXPECT_TRUE(form->SameContent1->isEnabled());
        EXPECT_EQ(dialogs.texts(c.kind), QStringList{c.message});
        // The record with the earlier date is kept and the later one tagged. The database is
        // asked, so a tag set in memory alone would not do.
        EXPECT_EQ(test::queryColumn(catalogue->fileName(), "SELECT Ref FROM MyPics WHERE Tag = 'y'"), QStringList{"2"});
        EXPECT_EQ(form->Label2->text(), "1"); // the counts are fresh
    }
    qputenv("XDG_CACHE_HOME", cacheHome);
}

// The groups of each search are kept for the review; a link in place of the
// groups file is left as it is, the search goes on and keeps its groups in
// memory, and the log says why once.
TEST_F(MainFormTest, DuplicateSearchesKeepTheirGroupsForTheReview)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", (catalogue->dir().path() + "cache").toUtf8());
    const QString a = picture("a.jpg", {64, 48});
    QFile::copy(a, pics() + "b.jpg");
    const std::vector<FixtureRow> rows{row(1, "a.jpg", pics(), "2001-01-01"), row(2, "b.jpg", pics(), "2002-01-01")};
    // Runs one search and returns when it has ended. The runner is looked up after the command,
    // since each search is waited for on the runner that the window has at that time.
    const auto search = [&] {
        QEventLoop loop;
        form->SameContent1Click();
        QObject::connect(form->findChild<SearchRunner*>(), &SearchRunner::finished, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        loop.exec();
    };
    start(rows);
    search();
    EXPECT_TRUE(QFileInfo(catalogue->dir().path() + "cache/Fotarium/Groups.db").isFile());
    ASSERT_EQ(form->openDuplicateReview()->groups().size(), 1u);
    EXPECT_EQ(form->openDuplicateReview()->groups().front().keptName, "a.jpg");

    form->close();
    const QString groups = catalogue->dir().path() + "cache/Fotarium/Groups.db";
    QFile::remove(groups);
    // The link leads to a.jpg, so writing the groups through it would destroy a picture. The
    // checks below want the link still in place and the groups available all the same.
    ASSERT_TRUE(QFile::link(a, groups));
    create(); // the same catalogue: tags stay, so untag first
    form->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->openDuplicateReview()->problem().startsWith("The groups of the last searches are gone: "));
    // Takes the tags off, so that the next search has something to tag. With b.jpg still tagged,
    // the search would find no group, as the test above shows.
    form->RemBtnClick();
    search();
    form->RemBtnClick();
    search();
    EXPECT_EQ(test::queryColumn(catalogue->fileName(), "SELECT Ref FROM MyPics WHERE Tag = 'y'"), QStringList{"2"});
    ASSERT_EQ(form->openDuplicateReview()->groups().size(), 1u);
    EXPECT_EQ(form->openDuplicateReview()->problem(), "");
    EXPECT_TRUE(QFileInfo(groups).isSymLink());
    QFile log(programFolder() + "fotarium.Log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Two searches ran over the link, and the line may stand in the log once. A count of 2 would
    // mean that each search reports it again.
    EXPECT_EQ(log.readAll().count("The groups file " + QFile::encodeName(groups) + " is not used this time: it is a symbolic link"), 1);
    qputenv("XDG_CACHE_HOME", cacheHome);
}

// "Review Duplicates" follows "Similar ?" in the File menu and opens when the
// closing message's offer is taken; "Show on View" lists every record when the
// one asked for is not listed, makes it current and shows it; a change in the
// review refreshes the counts; closing it is an activation of this window.
TEST_F(MainFormTest, TheReviewOpensFromTheSearchShowsARecordOnViewAndRefreshesTheCounts)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", (catalogue->dir().path() + "cache").toUtf8());
    const QString a = picture("a.jpg", {64, 48});
    QFile::copy(a, pics() + "b.jpg");
    start({row(1, "a.jpg", pics(), "2001-01-01"), row(2, "b.jpg", pics(), "2002-01-01")});
    // The menu is found through the action itself, so the test does not depend on the menu's title
    // or place.
    const QList<QAction*> items = qobject_cast<QMenu*>(form->Similar1->associatedObjects().first())->actions();
    ASSERT_EQ(items.indexOf(form->ReviewDuplicates1), items.indexOf(form->Similar1) + 1);
    EXPECT_EQ(form->ReviewDuplicates1->text(), "Review Duplicates");

    dialogs.answers = {true};
    QEventLoop loop;
    form->SameContent1Click();
    QObject::connect(form->findChild<SearchRunner*>(), &SearchRunner::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    loop.exec();
    // A QPointer becomes null when its window is deleted. The check after the close uses this to
    // prove that closing really deletes the window and does not merely hide it.
    QPointer<DuplicateReviewWindow> review = form->findChild<DuplicateReviewWindow*>();
    ASSERT_TRUE(review);
    EXPECT_TRUE(review->isVisible());
    EXPECT_TRUE(review->isWindow());
    EXPECT_EQ(review->groupModel()->rowCount(), 1);

    // Lists the tagged records alone, which leaves b.jpg. Showing Ref 1 can then succeed only if
    // the full list comes back, hence the 2 records expected.
    form->TaggedBtnClick(); // a.jpg, kept, is not listed
    form->PageControl->setCurrentWidget(form->TabSearch);
    emit review->showRecord(1);
    EXPECT_EQ(form->Pix().RecordCount(), 2);
    EXPECT_EQ(form->Pix().FieldByName("Ref").AsInteger(), 1);
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabView);
    EXPECT_EQ(form->Header1->caption(), pics() + "a.jpg");
    EXPECT_TRUE(review->isVisible()); // modeless: it stays open

    // A text that no count can produce. It disappears only if the signal makes the window count
    // again.
    form->Label2->setText("?");
    emit review->tagsChanged();
    EXPECT_EQ(form->Label2->text(), "1");

    // Leaves the View page on purpose, so that the return to it after the close can be seen as the
    // work of the activation.
    form->PageControl->setCurrentWidget(form->TabSearch);
    review->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(review);
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabView); // FormActivate ran
    qputenv("XDG_CACHE_HOME", cacheHome);
}

TEST_F(MainFormTest, ReferenceFoldersAreChosenInConfigureKeptEscapedAndNeverTagged)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", (catalogue->dir().path() + "cache").toUtf8());
    const QString a = picture("a.jpg", {64, 48});
    catalogue->dir().write("pics/kept; 100%/b.jpg");
    // Writing the file above was for its folder. It has to go again, because QFile::copy does not
    // overwrite and would leave the placeholder there.
    QFile::remove(pics() + "kept; 100%/b.jpg");
    QFile::copy(a, pics() + "kept; 100%/b.jpg");
    start({row(1, "a.jpg", pics(), "2001-01-01"), row(2, "b.jpg", pics() + "kept; 100%/", "2002-01-01")});

    const QList<QAction*> items = qobject_cast<QMenu*>(form->Trash1->associatedObjects().first())->actions();
    ASSERT_EQ(items.indexOf(form->RefFolders1), items.indexOf(form->Trash1) + 1);
    EXPECT_EQ(form->RefFolders1->objectName(), "RefFolders1");
    EXPECT_EQ(form->RefFolders1->text(), "Reference Folders ...");
    // Two answers for the two clicks: the first cancels, the second chooses the folder. A
    // cancelled dialog must not be taken for an empty list that clears the setting.
    dialogs.folderLists = {std::nullopt, QStringList{pics() + "kept; 100%"}};
    form->RefFolders1->trigger(); // cancelled: nothing changes
    EXPECT_TRUE(form->settings.RefFoldersStr.isEmpty());
    form->RefFolders1->trigger();
    EXPECT_EQ(dialogs.texts("chooseFolders"), (QStringList{"Reference Folders", "Reference Folders"}));

    // The older a.jpg is tagged: its copy lies below the reference folder.
    QEventLoop loop;
    form->SameContent1Click();
    QObject::connect(form->findChild<SearchRunner*>(), &SearchRunner::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    loop.exec();
    // Without the reference folder Ref 2, the later one, would be tagged, as in the searches
    // above. Below a reference folder b.jpg is protected, so the tag goes to the earlier a.jpg.
    EXPECT_EQ(test::queryColumn(catalogue->fileName(), "SELECT Ref FROM MyPics WHERE Tag = 'y'"), QStringList{"1"});
    form->close();
    QFile ini(iniFileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The folder's special characters are escaped in the file: ";" as %3B, the space as %20 and
    // "%" as %25. The slashes stay. The new window below reads the line back, and splitting it
    // must give the folder exactly as it was chosen.
    EXPECT_TRUE(ini.readAll().contains("\r\nRefFoldersStr=" + QFile::encodeName(pics()) + "kept%3B%20100%25\r\n"));
    create();
    EXPECT_EQ(splitFolders(form->settings.RefFoldersStr), QStringList{pics() + "kept; 100%"});
    qputenv("XDG_CACHE_HOME", cacheHome);
}

namespace {
// Sends key to whatever has the keyboard, as a user's key press goes.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
// A double click as the window system delivers it: a click, then the second
// press as a double click, then its release.
void doubleClick(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    QTest::mouseDClick(widget, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton);
    QCoreApplication::processEvents();
}
} // namespace

TEST_F(MainFormTest, EnterInEitherGridShowsTheRecordAsADoubleClickDoes)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    const QString shown = picture("a.jpg");
    start({row(1, "a.jpg", pics(), "2001-01-01"), row(2, "gone.jpg", pics(), "2002-01-01")});
    Dataset& pix = form->Pix();
    for (CatalogueGrid* grid : {form->PixGrid1, form->PixGrid}) {
        // Return is the key of the main block and Enter the one of the number pad. Qt reports them
        // as different keys, and both have to work.
        for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
            const std::string name = grid->objectName().toStdString() + (key == Qt::Key_Enter ? " Enter" : " Return");
            form->PageControl->setCurrentWidget(grid == form->PixGrid1 ? form->TabView : form->TabSearch);
            pix.First();
            // The caption already names a.jpg after the round before. Emptied here, it can only be
            // right again if the key really showed the picture.
            form->Header1->setCaption({});
            QTest::keyClick(grid, Qt::Key(key));
            EXPECT_EQ(form->Header1->caption(), shown) << name;
            EXPECT_EQ(form->PageControl->currentWidget(), form->TabView) << name;
            // A missing file asks the double click's question.
            form->PageControl->setCurrentWidget(grid == form->PixGrid1 ? form->TabView : form->TabSearch);
            pix.Last();
            // Questions add up over the rounds, so the record of calls is emptied before each key
            // to leave exactly one to compare.
            dialogs.calls.clear();
            QTest::keyClick(grid, Qt::Key(key));
            EXPECT_EQ(dialogs.texts("askYesNo"),
                      QStringList{pics() + "gone.jpg does not exist - Delete this file from database ?"})
                << name;
        }
    }
    EXPECT_EQ(pix.RecordCount(), 2); // every question was answered No
}

TEST_F(MainFormTest, FullScreenIsAResizeOfTheWindowAndNoActivation)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    picture("a.jpg", {400, 300});
    picture("b.jpg", {400, 300});
    start({row(1, "a.jpg", pics(), "2001-01-01"), row(2, "b.jpg", pics(), "2002-01-01")});
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->PageControl->setCurrentWidget(form->TabSearch);
    form->PixGrid->setFocus();
    form->Pix().First();
    // An activation would normalise the date order and walk the count to the last record.
    form->settings.DateFormat = "yyyy-mm-dd";
    // Kept to prove that leaving full screen brings back the old width, and with it the base for
    // scaling the columns.
    const int windowWidth = form->LastFormWidth;
    // All that stands around the picture on the View page. Full screen hides these widgets and
    // must bring each one back.
    const QWidgetList around{form->menuBar(), form->StatusBar1, form->Header1, form->Footer1, form->Panel2,
                             form->PageControl->findChild<QTabBar*>()};

    press(Qt::Key_F11);
    EXPECT_TRUE(form->isFullScreen());
    // Full screen was entered from the Search page, but the picture is on the View page, so the
    // window has to change to it by itself.
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabView);
    for (QWidget* widget : around)
        EXPECT_FALSE(widget->isVisible()) << widget->metaObject()->className();
    EXPECT_EQ(form->Panel1->size(), form->screen()->geometry().size());
    EXPECT_EQ(form->LastFormWidth, form->screen()->geometry().width()); // FormResize ran
    QCoreApplication::processEvents();
    const QRect placed = form->ImagePanel->geometry();
    EXPECT_EQ(placed, fullScreenPanel(form->Panel1->height() * 400 / 300, form->Panel1->size()));
    EXPECT_EQ(form->Panel1->palette().color(QPalette::Window), QColor(Qt::black));
    // Still the first record and still the odd date order: an activation would have changed both.
    // The same pair is checked again after each way out of full screen.
    EXPECT_EQ(form->Pix().currentRow(), 0);
    EXPECT_EQ(form->settings.DateFormat, "yyyy-mm-dd");

    press(Qt::Key_Escape);
    EXPECT_FALSE(form->isFullScreen());
    for (QWidget* widget : around)
        EXPECT_TRUE(widget->isVisible()) << widget->metaObject()->className();
    EXPECT_EQ(form->LastFormWidth, windowWidth);
    QCoreApplication::processEvents();
    // On the window the picture stands at the panel's left edge and fills its height, with none of
    // the placing used for full screen left over.
    EXPECT_EQ(form->ImagePanel->geometry(), QRect(0, 0, form->Panel1->height() * 400 / 300, form->Panel1->height()));
    EXPECT_EQ(form->Pix().currentRow(), 0);
    EXPECT_EQ(form->settings.DateFormat, "yyyy-mm-dd");

    // F11 leaves too, and a double click on the picture enters.
    doubleClick(form->Pic);
    EXPECT_TRUE(form->isFullScreen());
    press(Qt::Key_F11);
    EXPECT_FALSE(form->isFullScreen());
    EXPECT_EQ(form->Pix().currentRow(), 0);
    EXPECT_EQ(form->settings.DateFormat, "yyyy-mm-dd");
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MainFormTest, FullScreenKeysAndTheWheelStepThroughTheList)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        picture(name);
    // d.jpg has a record but no file. Stepping to it asks the question, and with No the record
    // stays, so the steps can go back from it and the list still has four records at the end.
    start({row(1, "a.jpg", pics(), "2001-01-01"), row(2, "b.jpg", pics(), "2002-01-01"),
           row(3, "c.jpg", pics(), "2003-01-01"), row(4, "d.jpg", pics(), "2004-01-01")});
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    press(Qt::Key_F11);
    ASSERT_TRUE(form->isFullScreen());
    // Sends a turn of the wheel to the picture. The delta is an angle, and 120 is one notch of an
    // ordinary mouse; a positive one steps back in the list.
    auto wheel = [this](int delta) {
        QWheelEvent turn(QPointF(5, 5), form->Pic->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, delta), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form->Pic, &turn);
    };
    // Each step: what it does, the file named on top, and whether it asked
    // the designed question (d.jpg is missing; answered No).
    const struct {
        std::function<void()> step;
        QString name;
        bool asks;
    } steps[] = {
        {[] { press(Qt::Key_Home); }, "a.jpg", false},
        {[] { press(Qt::Key_Right); }, "b.jpg", false},
        {[] { press(Qt::Key_Space); }, "c.jpg", false},
        {[] { press(Qt::Key_PageDown); }, "d.jpg", true},
        {[] { press(Qt::Key_Left); }, "c.jpg", false},
        {[] { press(Qt::Key_Backspace); }, "b.jpg", false},
        {[] { press(Qt::Key_PageUp); }, "a.jpg", false},
        {[] { press(Qt::Key_Left); }, "a.jpg", false}, // the first record: nothing to step to
        {[] { press(Qt::Key_End); }, "d.jpg", true},
        {[&] { wheel(120); }, "c.jpg", false},
        {[&] { wheel(-240); }, "d.jpg", true}, // two notches: c, then d
        {[] { press(Qt::Key_Up); }, "d.jpg", false}, // no step
    };
    // The steps form one chain, each starting at the record where the one before ended, so their
    // order cannot be changed freely. The caption and the dataset are both checked: the picture
    // named on top has to belong to the current record even when its file is missing.
    for (const auto& [step, name, asks] : steps) {
        dialogs.calls.clear();
        step();
        EXPECT_EQ(form->Header1->caption(), pics() + name) << name.toStdString();
        EXPECT_EQ(form->Pix().field(Field::Name).AsString(), name);
        EXPECT_EQ(dialogs.texts("askYesNo").size(), asks ? 1 : 0) << name.toStdString();
    }
    EXPECT_TRUE(form->isFullScreen());
    EXPECT_EQ(form->Pix().RecordCount(), 4);
}

TEST_F(MainFormTest, ASlideshowGoesOnInFullScreenUntilTheStopsOfTheDesign)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    picture("a.jpg");
    const QString second = picture("b.jpg");
    start({row(1, "a.jpg", pics(), "2001-01-01"), row(2, "b.jpg", pics(), "2002-01-01")});
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Pix().First();
    auto* timerNext = form->findChild<QTimer*>("TimerNext");
    ASSERT_NE(timerNext, nullptr);
    form->Fwd1->trigger();
    press(Qt::Key_F11);
    ASSERT_TRUE(form->isFullScreen());
    EXPECT_TRUE(timerNext->isActive());
    // Shortened only after full screen was entered, so that the show cannot tick before the check
    // that it is still running.
    timerNext->setInterval(1);
    QEventLoop loop;
    QObject::connect(timerNext, &QTimer::timeout, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
    ASSERT_EQ(loop.exec(), 0) << "no tick";
    EXPECT_EQ(form->Header1->caption(), second);
    EXPECT_TRUE(form->isFullScreen());
    // A click on the full-screen picture stops the show, as on the window.
    QTest::mouseClick(form->Pic, Qt::LeftButton);
    // The click stops the show but does not leave full screen. These are separate: the key below
    // leaves it, with the show already stopped.
    EXPECT_FALSE(timerNext->isActive());
    EXPECT_TRUE(form->isFullScreen());
    press(Qt::Key_Escape);

    // A double click on the picture: its first click stops the show, then full screen.
    form->Fwd1->trigger();
    ASSERT_TRUE(timerNext->isActive());
    doubleClick(form->Pic);
    EXPECT_FALSE(timerNext->isActive());
    EXPECT_TRUE(form->isFullScreen());
}

TEST_F(MainFormTest, CtrlQClosesTheWindowAsItsCloseButtonDoes)
{
    start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // No settings file may exist yet. Its appearance after the key is then proof that closing by
    // Ctrl+Q went through the same saving as the close button.
    ASSERT_FALSE(QFileInfo::exists(iniFileName()));
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QFileInfo::exists(iniFileName())); // FormClose saved the settings
}
