// The "Pictures" page: thumbnails of the dataset's list that follow the
// current record both ways, and the commands a thumbnail leads to.
#include "app/Main.h"

#include "catalogue/CatalogueSession.h"
#include "catalogue/Dataset.h"
#include "picture/ThumbnailCache.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedSystemSeam.h"
#include "support/TempCatalogue.h"
#include "toolkit/GradientPanel.h"
#include "viewer/ThumbnailGrid.h"
#include "viewer/ThumbnailLoader.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace fotarium;
using test::FixtureRow;

namespace {

// Each test gets a fresh catalogue of three pictures and a shown form with the Pictures page in
// front. Rows count from 0 and files from 1, so row 2 is 3.jpg.
class PicturesPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue = std::make_unique<test::TempCatalogue>();
        std::vector<FixtureRow> rows;
        for (int i = 1; i <= 3; ++i) {
            const QString name = QStringLiteral("%1.jpg").arg(i);
            QImage image(300, 200, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 90, 200, 200));
            // QImage::save creates no directories, so this write comes first to put pics/ in
            // place; the save then replaces the placeholder with a real JPEG.
            catalogue->dir().write("pics/" + name);
            image.save(catalogue->dir().path() + "pics/" + name, "JPEG");
            FixtureRow row;
            row.Ref = i;
            row.ID = 1;
            row.Name = name;
            row.Path = catalogue->dir().path() + "pics/";
            row.DateTime = QStringLiteral("200%1-01-01").arg(i);
            // Only the second record, row 1, starts tagged; rows 0 and 2 start empty, which the
            // right-click test relies on.
            row.Tag = i == 2 ? QStringLiteral("y") : QString();
            row.Size = 10;
            rows.push_back(row);
        }
        // The rows go in before the session opens the same catalogue file.
        test::fillCatalogue(catalogue->fileName(), rows);
        session = std::make_unique<CatalogueSession>(catalogue->fileName());
        form = std::make_unique<TMainForm>(*session, MainFormSetup{catalogue->dir().path() + "Fotarium.Ini",
                                                                   catalogue->dir().path(), &dialogs, &system, {}});
        form->show();
        QCoreApplication::processEvents();
        // The page is chosen only after the show events have run, because activating the form
        // brings the View page forward. The second round of events lets the grid lay out before
        // tests ask for item positions.
        form->PageControl->setCurrentWidget(form->TabPictures);
        QCoreApplication::processEvents();
    }

    // visualRect answers in viewport coordinates, so mouse events built from this point must go to
    // the viewport, not to the grid itself.
    QPoint centreOf(int row) const { return grid()->visualRect(grid()->model()->index(row, 0)).center(); }
    ThumbnailGrid* grid() const { return form->PixThumbs; }
    QString file(int row) const { return catalogue->dir().path() + QStringLiteral("pics/%1.jpg").arg(row + 1); }

    // Members are destroyed in reverse order: the form goes first, while the session, dialogs and
    // system seam it was given still exist. Keep the form last.
    ScriptedDialogs dialogs;
    ScriptedSystemSeam system;
    std::unique_ptr<test::TempCatalogue> catalogue;
    std::unique_ptr<CatalogueSession> session;
    std::unique_ptr<TMainForm> form;
};

TEST_F(PicturesPageTest, IsTheThirdPageAndShowsThumbnailsFromTheSharedCache)
{
    EXPECT_EQ(form->PageControl->indexOf(form->TabPictures), 2);
    EXPECT_EQ(form->PageControl->tabText(2), "Pictures");
    ThumbnailLoader* loader = grid()->loader();
    // The spy is attached before the repaint so that no signal caused by the painting is missed.
    QSignalSpy ready(loader, &ThumbnailLoader::thumbnailReady);
    grid()->viewport()->repaint();
    // Each wait lasts at most five seconds, and a timeout ends the test instead of looping
    // forever.
    while (ready.count() < 3)
        ASSERT_TRUE(ready.wait(5000));
    for (int row = 0; row < 3; ++row) {
        // A 300 by 200 picture scaled to a width of 128 keeps its proportions: 200 * 128 / 300 is
        // 85.3, hence 85.
        EXPECT_EQ(loader->thumbnail(file(row)).size(), QSize(128, 85));
        EXPECT_TRUE(QFile::exists(thumbnailRoot() + "normal/" + thumbnailFileName(fileUri(QFile::encodeName(file(row))))));
    }

    // Large Thumbnails, at the end of Configure, is kept as a setting of its own.
    const QList<QAction*> configure = form->Trash1->associatedObjects().isEmpty()
                                          ? QList<QAction*>()
                                          : qobject_cast<QMenu*>(form->Trash1->associatedObjects().first())->actions();
    // Without an associated menu the list is empty, and last() below must not be called on an
    // empty list.
    ASSERT_FALSE(configure.isEmpty());
    EXPECT_EQ(configure.last(), form->Thumbs1);
    EXPECT_EQ(form->Thumbs1->text(), "Large Thumbnails");
    // Taken before the switch, as the later width check is relative to it.
    const QSize small = grid()->gridSize();
    form->Thumbs1->trigger();
    EXPECT_TRUE(form->Thumbs1->isChecked());
    EXPECT_EQ(form->settings.ThumbsStr, "Yes");
    EXPECT_EQ(loader->size(), ThumbnailSize::Large);
    EXPECT_GT(grid()->gridSize().width(), small.width());
}

TEST_F(PicturesPageTest, FollowsTheCurrentRecordBothWaysAndShowsItAsTheGridsDo)
{
    Dataset& pix = form->Pix();
    // Dataset to grid first; the clicks and keys further down test the opposite direction.
    pix.Last();
    EXPECT_EQ(grid()->currentIndex().row(), 2);
    pix.First();
    EXPECT_EQ(grid()->currentIndex().row(), 0);

    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, centreOf(1));
    EXPECT_EQ(pix.currentRow(), 1);
    // Starts from the row 1 that the click left current, so one step right must reach row 2.
    QTest::keyClick(grid()->viewport(), Qt::Key_Right);
    EXPECT_EQ(pix.currentRow(), 2);

    QTest::keyClick(grid()->viewport(), Qt::Key_Return);
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabView);
    EXPECT_EQ(form->Header1->caption(), file(2));

    form->PageControl->setCurrentWidget(form->TabPictures);
    // Row 2 is still current here, so the caption can only become 1.jpg if the double click moves
    // the record before opening it.
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, centreOf(0));
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabView);
    EXPECT_EQ(form->Header1->caption(), file(0));

    // Every activation brings "View" to the front; the page follows the
    // record the count leaves current.
    form->PageControl->setCurrentWidget(form->TabPictures);
    form->FormActivate();
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabView);
    EXPECT_EQ(grid()->currentIndex().row(), pix.currentRow());
}

TEST_F(PicturesPageTest, ARightClickActsOnTheThumbnailUnderTheMouse)
{
    Dataset& pix = form->Pix();
    // Starting on row 0 makes a command that ignored the click visible: it would act on row 0
    // instead of row 2.
    pix.First();
    QTest::mouseClick(grid()->viewport(), Qt::RightButton, {}, centreOf(2));
    // A real right click also brings the menu request; QTest's does not.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, centreOf(2), grid()->viewport()->mapToGlobal(centreOf(2)));
    // sendEvent delivers the event before returning, so the menu's visibility can be checked at
    // once.
    QCoreApplication::sendEvent(grid()->viewport(), &menu);
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    form->PopupMenu1->hide();
    EXPECT_EQ(pix.currentRow(), 2);

    form->ag1->trigger();
    // Row 2 began untagged, so its "y" comes from the command, while row 0, current before the
    // click, must stay empty.
    EXPECT_EQ(pix.textAt(2, Field::Tag), "y");
    EXPECT_EQ(pix.textAt(0, Field::Tag), "");

    form->Copy1->trigger();
    // The full 300 by 200 size shows that the picture itself was copied, not its 128 by 85
    // thumbnail.
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(300, 200));
}

} // namespace
