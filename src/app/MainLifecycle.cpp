// The main window's life: creation, first show, activation, resize, close,
// the settings, the error log, and the wiring of events to handlers.
#include "app/Main.h"

#include "app/ColumnScaling.h"
#include "app/ExceptionLog.h"
#include "app/FotariumApplication.h"
#include "app/SettingsFile.h"
#include "catalogue/CatalogueCommands.h"
#include "catalogue/Dataset.h"
#include "toolkit/Dialogs.h"
#include "toolkit/GradientPanel.h"
#include "toolkit/RecordNavigator.h"
#include "toolkit/ShapeButton.h"
#include "toolkit/ShellFolder.h"
#include "viewer/CatalogueGrid.h"
#include "viewer/PictureView.h"
#include "viewer/Slideshow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>

using namespace fotarium;

template <typename Step> bool TMainForm::guarded(Step step)
{
    try {
        step();
        return true;
    } catch (...) {
        LogException(std::current_exception());
        return false;
    }
}

void TMainForm::connectCommands()
{
    slideshow_ = new Slideshow(*pix_, [this] { PixGridDblClick(); }, [this] { return LastRef; }, this);

    for (auto* button : {ClrBtn2, ClrBtn})
        connect(button, &QAbstractButton::clicked, this, &TMainForm::ClrBtnClick);
    for (auto* button : {ClearBtn2, ClearBtn})
        connect(button, &QAbstractButton::clicked, this, &TMainForm::ClearBtnClick);
    for (auto* button : {RemTagsBtn2, RemBtn})
        connect(button, &QAbstractButton::clicked, this, &TMainForm::RemBtnClick);
    for (auto* button : {SameBtn2, SameBtn})
        connect(button, &QAbstractButton::clicked, this, &TMainForm::SameBtnClick);
    for (auto* button : {TaggedBtn2, TaggedBtn})
        connect(button, &QAbstractButton::clicked, this, &TMainForm::TaggedBtnClick);
    for (auto* button : {AllBtn2, AllBtn})
        connect(button, &QAbstractButton::clicked, this, &TMainForm::AllBtnClick);
    for (auto* button : {DeleteBtn2, DeleteBtn})
        connect(button, &QAbstractButton::clicked, this, &TMainForm::DeleteBtnClick);
    for (auto* button : {DelTagBtn2, DelTagBtn})
        connect(button, &QAbstractButton::clicked, this, &TMainForm::DelTagBtnClick);
    connect(AddBtn, &QAbstractButton::clicked, this, &TMainForm::AddBtnClick);
    for (QLabel* label : {Label2, Label4, EdNo, EdCnt})
        label->installEventFilter(this);

    for (auto* navigator : {Navigator1, DBNavigator1})
        connect(navigator, &RecordNavigator::clicked, this, [this](RecordNavigator::Button which) {
            navigate(which);
        });
    connect(Elapsed, &QLineEdit::textChanged, this, &TMainForm::ElapsedChange);
    connect(FMask, &QComboBox::editTextChanged, this, &TMainForm::FMaskChange);
    connect(ShellFolder, &ShellFolder::selectionChanged, this, &TMainForm::SHTChange);

    connect(Pic, &PictureView::clicked, this, &TMainForm::Stop1Click);
    connect(Pic, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showPopup(Pic, at); });
    for (CatalogueGrid* grid : {PixGrid1, PixGrid}) {
        connect(grid, &CatalogueGrid::dblClick, this, &TMainForm::PixGridDblClick);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint& at) { showPopup(grid, at); });
    }
    connect(PixGrid, &CatalogueGrid::colExit, this, &TMainForm::PixGridColExit);
    connect(PixGrid, &CatalogueGrid::colEnter, this, &TMainForm::PixGridColEnter);
    connect(PixGrid, &CatalogueGrid::titleClick, this, &TMainForm::PixGridTitleClick);

    const std::pair<QAction*, void (TMainForm::*)()> menu[] = {
        {FileFolder1, &TMainForm::FileFolder1Click}, {UpDate1, &TMainForm::UpDate1Click},
        {Colour1, &TMainForm::Colour1Click},         {Colour2, &TMainForm::Colour2Click},
        {GridColour, &TMainForm::GridColourClick},   {GridAlt1, &TMainForm::GridAlt1Click},
        {GridHighlight1, &TMainForm::GridHighlight1Click}, {Same1, &TMainForm::Same1Click},
        {Begin1, &TMainForm::Begin1Click},           {Errors1, &TMainForm::Errors1Click},
        {Grids1, &TMainForm::Grids1Click},           {Hints1, &TMainForm::Hints1Click},
        {SplashScreen, &TMainForm::SplashScreenClick},
        {WindowsVistaCompatibility1, &TMainForm::SplashScreenClick},
        {Print2, &TMainForm::Print2Click},           {AutoSize1, &TMainForm::AutoSize1Click},
        {AutoCentre1, &TMainForm::AutoCentre1Click}, {PrintFooter1, &TMainForm::PrintFooter1Click},
        {About1, &TMainForm::About1Click},           {Rev, &TMainForm::RevClick},
        {Stop1, &TMainForm::Stop1Click},             {Fwd1, &TMainForm::Fwd1Click},
        {UpDate2, &TMainForm::UpDate2Click},         {Copy1, &TMainForm::Copy1Click},
        {Delete1, &TMainForm::Delete1Click},         {ag1, &TMainForm::AutoTagBtnClick},
    };
    for (const auto& [action, handler] : menu)
        connect(action, &QAction::triggered, this, handler);
}

void TMainForm::showPopup(QWidget* source, const QPoint& position)
{
    popupSource_ = source;
    PopupMenu1->popup(source->mapToGlobal(position));
}

void TMainForm::navigate(int button)
{
    Dataset& pix = Pix();
    switch (RecordNavigator::Button(button)) {
    case RecordNavigator::First: pix.First(); break;
    case RecordNavigator::Prior: pix.Prior(); break;
    case RecordNavigator::Next: pix.Next(); break;
    case RecordNavigator::Last: pix.Last(); break;
    case RecordNavigator::Insert: pix.Insert(); break;
    case RecordNavigator::Delete:
        if (dialogs().askOkCancel(QStringLiteral("Delete record?")))
            pix.Delete();
        break;
    case RecordNavigator::Post: pix.Post(); break;
    case RecordNavigator::Cancel: pix.Cancel(); break;
    case RecordNavigator::Refresh: pix.Refresh(); break;
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && (watched == Label2 || watched == Label4 || watched == EdNo || watched == EdCnt)) {
        EdCntClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::FormCreate()
{
    if (auto* application = qobject_cast<FotariumApplication*>(QCoreApplication::instance()))
        application->setErrorHandler([this](const std::exception_ptr& error) { LogException(error); });
    guarded([this] {
        IniFileName = setup_.iniFileName;
        LoadSettings();
        ProgramFolder = setup_.programFolder;
        ApplyColours();
    });
}

void TMainForm::FormShow()
{
    guarded([this] {
        FindMaxRef();
        LastFormWidth = width();
        LastRef = lastRefByName(Pix());
        EdDir->setText(settings.FolderStr);
        if (settings.FolderStr.isEmpty())
            settings.FolderStr = QStringLiteral("/");
        ShellFolder->setPath(settings.FolderStr);
    });
}

void TMainForm::FormActivate()
{
    guarded([this] {
        PageControl->setCurrentWidget(TabView);
        settings.DateFormat = normalisedDateFormat(settings.DateFormat);
        ShellFolder->setPath(settings.FolderStr);
        Dataset& pix = Pix();
        if (pix.RecordCount() > 0) {
            const QString file = recordFile(pix);
            if (QFileInfo(file).isFile()) {
                Header1->setCaption(file);
                FitPicture();
                EdCntClick();
            }
        }
        AutoCentre1->setText(QStringLiteral("AutoCentre : ") + settings.AutoCentreStr);
        AutoSize1->setText(QStringLiteral("AutoSize : ") + settings.AutoSizeStr);
        PrintFooter1->setText(QStringLiteral("Print Footer : ") + settings.AutoFooterStr);
    });
}

void TMainForm::FormResize()
{
    const int formWidth = width();
    if (LastFormWidth != 0) {
        for (int column = 0; column < PixGrid->model()->columnCount(); ++column)
            PixGrid->setColumnWidth(column,
                                    scaledColumnWidth(PixGrid->columnWidth(column), formWidth, LastFormWidth));
    }
    // A picture that cannot be shown would otherwise raise a box at every step
    // of dragging the window's edge: the log keeps the reason, the picture on
    // display stays, and the widths go on following the window.
    try {
        FitPicture();
    } catch (...) {
        appendToLog(errorMessage(std::current_exception()));
    }
    LastFormWidth = formWidth;
}

void TMainForm::FormClose()
{
    // The window closes even when the settings cannot be saved; the error is logged.
    guarded([this] { SaveSettings(); });
    guarded([this] {
        Stop1Click();
        if (Pix().State() == DatasetState::Edit)
            Pix().Post();
    });
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    FormShow();
    // The first activation follows once the window is on screen.
    QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TMainForm::LoadSettings()
{
    loadSettingsFile(IniFileName, settings, dialogs());
    Elapsed->setText(settings.ElapseStr);
    FMask->setCurrentIndex(maskEntryIndex(settings.Mask, FMask->count()));
}

void TMainForm::SaveSettings()
{
    saveSettingsFile(IniFileName, settings, Elapsed->text());
}

void TMainForm::LogException(const std::exception_ptr& error)
{
    logException(logFileName(), error, dialogs());
}

void TMainForm::appendToLog(const QString& message)
{
    fotarium::appendToLog(logFileName(), message);
}
