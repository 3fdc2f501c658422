// The main window as a user meets it: start, activation, resize, the grids'
// column events and colours, the colour commands, and a whole import.
#include "app/Main.h"

#include "catalogue/Dataset.h"
#include "support/TempCatalogue.h"
#include "toolkit/ColourText.h"
#include "toolkit/GradientPanel.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedSystemSeam.h"
#include "viewer/CatalogueGrid.h"
#include "viewer/PictureView.h"
#include "viewer/PixTableModel.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fotarium;
using test::FixtureRow;

namespace {

class MainFormTest : public ::testing::Test {
protected:
    void start(const std::vector<FixtureRow>& rows = {}, const QByteArray& ini = {})
    {
        if (catalogue)
            test::fillCatalogue(catalogue->fileName(), rows);
        else
            catalogue = std::make_unique<test::TempCatalogue>(rows);
        if (!ini.isEmpty()) {
            QFile file(iniFileName());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        form = std::make_unique<TMainForm>(
            MainFormSetup{catalogue->fileName(), iniFileName(), programFolder(), &dialogs, &system});
        form->show();
        // The first activation is queued behind the show.
        QCoreApplication::processEvents();
    }

    QString iniFileName() const { return catalogue->dir().path() + "Fotarium.Ini"; }
    QString programFolder() const { return catalogue->dir().path(); }
    QString picture(const QString& name, const QSize& size = {40, 30}) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString file = catalogue->dir().path() + "pics/" + name;
        catalogue->dir().write("pics/" + name);
        image.save(file, "JPEG");
        return file;
    }
    QString pics() const { return catalogue->dir().path() + "pics/"; }

    ScriptedDialogs dialogs;
    ScriptedSystemSeam system;
    std::unique_ptr<test::TempCatalogue> catalogue;
    std::unique_ptr<TMainForm> form;
};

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
    const Settings defaults;
    EXPECT_EQ(form->settings.AutoSizeStr, defaults.AutoSizeStr);
    EXPECT_EQ(form->settings.ElapseStr, defaults.ElapseStr);
    EXPECT_EQ(form->settings.Grad3Str, defaults.Grad3Str);
    EXPECT_EQ(form->settings.FolderStr, "/");
    EXPECT_EQ(form->MaxRef, 0);
    EXPECT_EQ(form->LastRef, 0);
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabView);
    for (QLabel* count : {form->Label2, form->Label4, form->EdNo, form->EdCnt})
        EXPECT_TRUE(count->text().isEmpty()) << count->objectName().toStdString();
    EXPECT_TRUE(form->EdDir->text().isEmpty());
    EXPECT_FALSE(form->Pic->hasPicture());
    EXPECT_EQ(form->AutoSize1->text(), "AutoSize : Yes");
    EXPECT_EQ(form->Header1->startColour(), QColor(0, 0, 255));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MainFormTest, StartShowsTheFirstPictureInNameOrderAndTheCounts)
{
    catalogue = std::make_unique<test::TempCatalogue>();
    const QString first = picture("a.jpg", {400, 300});
    start({row(7, "b.jpg", pics(), "2001-01-01", "y"), row(3, "a.jpg", pics(), "2002-01-01")});
    EXPECT_EQ(form->MaxRef, 7);
    EXPECT_EQ(form->LastRef, 7); // b.jpg is last by Name
    EXPECT_EQ(form->Header1->caption(), first);
    EXPECT_TRUE(form->Pic->hasPicture());
    EXPECT_EQ(form->ImagePanel->width(), form->Panel1->height() * 400 / 300);
    EXPECT_EQ(form->Label2->text(), "1");
    EXPECT_EQ(form->EdCnt->text(), "2");
    // The count walked to the end: the last record is current.
    EXPECT_EQ(form->Pix().field(Field::Name).AsString(), "b.jpg");
}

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
    const int design[] = {36, 254, 261, 149, 56, 68};
    for (int column = 0; column < 6; ++column)
        form->PixGrid->setColumnWidth(column, design[column]);
    form->LastFormWidth = 1000;
    form->resize(1500, form->height());
    QCoreApplication::processEvents();
    const int widened[] = {54, 381, 392, 224, 84, 102};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(form->PixGrid->columnWidth(column), widened[column]) << column;
    EXPECT_EQ(form->LastFormWidth, 1500);
}

TEST_F(MainFormTest, ActivationNormalisesTheDateOrder)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"yyyy-mm-dd", "dd/mm/yyyy"}, {"mm/dd/yyyy", "mm/dd/yyyy"}, {"dd/mm/yyyy", "dd/mm/yyyy"}};
    for (const auto& [stored, expected] : cases) {
        start({}, "[Detail]\r\nDateFormat=" + stored + "\r\n");
        EXPECT_EQ(form->settings.DateFormat, expected) << stored.constData();
        form.reset();
    }
}

TEST_F(MainFormTest, ABadMaskIsLoggedAndTheRestOfTheStartGoesOn)
{
    start({}, "[Detail]\r\nMask=abc\r\nGrad1Str=clRed\r\n");
    ASSERT_EQ(dialogs.texts("error").size(), 1);
    EXPECT_EQ(dialogs.texts("error").front(), "'abc' is not a valid integer value.");
    // The colours were not applied: the rest of the creation was skipped.
    EXPECT_NE(form->Header1->startColour(), QColor(255, 0, 0));
    QFile log(programFolder() + "fotarium.Log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().endsWith(":'abc' is not a valid integer value\r\n"));
}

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

TEST_F(MainFormTest, ATitleClickSortsByTheCurrentColumnAndKeepsTheRecord)
{
    start({row(1, "c.jpg", "/p/", "2003-01-01"), row(2, "a.jpg", "/p/", "2009-01-01"),
           row(3, "b.jpg", "/p/", "2001-01-01", "y")});
    Dataset& pix = form->Pix();
    // Right after start the cell cursor is in Tag, though nothing is marked.
    emit form->PixGrid->titleClick(3);
    EXPECT_EQ(pix.IndexFieldNames(), "Tag");

    pix.Locate(1);
    form->PixGrid->setCurrentColumn(3); // DateTime
    emit form->PixGrid->titleClick(2);  // the Name title
    EXPECT_EQ(pix.IndexFieldNames(), "DateTime");
    EXPECT_EQ(pix.field(Field::Ref).AsInteger(), 1);
    EXPECT_EQ(pix.RecNo(), 2);
}

TEST_F(MainFormTest, GridAlternateCancelledStillWarnsAndKeepsTheSetting)
{
    start();
    dialogs.colours.push_back(std::nullopt);
    form->GridAlt1Click();
    EXPECT_EQ(dialogs.texts("notice"), QStringList{"This colour change require a re-start"});
    EXPECT_EQ(form->settings.Grad4Str, "$00FFCACA");

    dialogs.colours.push_back(QColor(255, 128, 0));
    form->Colour1Click();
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
    const QColor expected[] = {alternate, column, alternate, highlight, alternate};
    for (int r = 0; r < 5; ++r) {
        // The right end of the wide Path cell holds no text.
        const QRect cell = grid->visualRect(grid->model()->index(r, 1));
        const QPoint at = grid->viewport()->mapTo(grid, cell.topRight() + QPoint(-3, cell.height() / 2));
        EXPECT_EQ(shot.pixelColor(at), expected[r]) << "row " << r + 1;
    }
}

TEST_F(MainFormTest, DeleteWithAnEmptyCatalogueAsksNothing)
{
    start();
    form->DeleteBtnClick();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(form->EdCnt->text(), "0");
}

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

TEST(MainFormStart, WithoutACatalogueNothingIsCreated)
{
    test::TempDir dir;
    const QString missing = dir.path() + "none/Fotarium.db";
    ScriptedDialogs dialogs;
    try {
        TMainForm form(MainFormSetup{missing, dir.path() + "Fotarium.Ini", dir.path(), &dialogs, nullptr});
        FAIL() << "the window opened without a catalogue";
    } catch (const std::exception& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(missing));
    }
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(MainFormTest, TypedMaskAndStepTimeFollowTheirRules)
{
    start();
    form->FMask->setEditText("*.BMP");
    EXPECT_EQ(form->settings.Mask, "-1");
    form->FMask->setEditText("*.JPG");
    EXPECT_EQ(form->settings.Mask, "0");
    for (const char* typed : {"1", "0"}) {
        form->Elapsed->setText(typed);
        EXPECT_EQ(form->Elapsed->text(), "2") << typed;
    }
    form->Elapsed->setText("5");
    EXPECT_EQ(form->Elapsed->text(), "5");
}
