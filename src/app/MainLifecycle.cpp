// The main window's life: creation, first show, activation, resize, close,
// the settings, the error log, and the wiring of events to handlers.
#include "app/Main.h"

#include "app/ColumnScaling.h"
#include "app/ExceptionLog.h"
#include "core/GuardedConnect.h"
#include "app/SettingsFile.h"
#include "app/WindowPlacement.h"
#include "catalogue/CatalogueCommands.h"
#include "catalogue/CatalogueSession.h"
#include "catalogue/Dataset.h"
#include "toolkit/Dialogs.h"
#include "toolkit/GradientPanel.h"
#include "toolkit/RecordNavigator.h"
#include "toolkit/ShapeButton.h"
#include "toolkit/ShellFolder.h"
#include "viewer/CatalogueGrid.h"
#include "viewer/PictureView.h"
#include "viewer/Slideshow.h"
#include "viewer/ThumbnailGrid.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

using namespace fotarium;

// Needs the widgets and actions of buildLayout and buildMenus, since it reads their pointers. It
// runs before FormCreate, so values that LoadSettings puts into the widgets can already set off
// handlers.
void TMainForm::connectCommands()
{
    // The slideshow shows a record through the same handler as a double click. LastRef is handed
    // over as a function, so it is read at the time of asking and not fixed at its value of now.
    slideshow_ = new Slideshow(Pix(), [this] { PixGridDblClick(); }, [this] { return session_.LastRef; }, this);
    // Not guarded: a key that cannot be assigned must end the post that asked for it.
    Pix().BeforePost = [this](Dataset&) { PixBeforePost(); };
    connectGuarded(slideshow_->TimerNext(), &QTimer::timeout, this, &TMainForm::TimerNextTimer);
    connectGuarded(slideshow_->TimerBack(), &QTimer::timeout, this, &TMainForm::TimerBackTimer);

    // The pages carry the same commands, so in this loop and those after it the two buttons of a
    // pair share one handler.
    for (auto* button : {ClrBtn2, ClrBtn})
        connectGuarded(button, &QAbstractButton::clicked, this, &TMainForm::ClrBtnClick);
    for (auto* button : {ClearBtn2, ClearBtn})
        connectGuarded(button, &QAbstractButton::clicked, this, &TMainForm::ClearBtnClick);
    for (auto* button : {RemTagsBtn2, RemBtn})
        connectGuarded(button, &QAbstractButton::clicked, this, &TMainForm::RemBtnClick);
    for (auto* button : {SameBtn2, SameBtn})
        connectGuarded(button, &QAbstractButton::clicked, this, &TMainForm::SameBtnClick);
    for (auto* button : {TaggedBtn2, TaggedBtn})
        connectGuarded(button, &QAbstractButton::clicked, this, &TMainForm::TaggedBtnClick);
    for (auto* button : {AllBtn2, AllBtn})
        connectGuarded(button, &QAbstractButton::clicked, this, &TMainForm::AllBtnClick);
    for (auto* button : {DeleteBtn2, DeleteBtn})
        connectGuarded(button, &QAbstractButton::clicked, this, &TMainForm::DeleteBtnClick);
    for (auto* button : {DelTagBtn2, DelTagBtn})
        connectGuarded(button, &QAbstractButton::clicked, this, &TMainForm::DelTagBtnClick);
    connectGuarded(AddBtn, &QAbstractButton::clicked, this, &TMainForm::AddBtnClick);
    // A label has no clicked signal. The window watches the labels' events instead, and
    // eventFilter turns a mouse release on one of them into EdCntClick.
    for (QLabel* label : {Label2, Label4, EdNo, EdCnt})
        label->installEventFilter(this);

    for (auto* navigator : {Navigator1, DBNavigator1})
        connectGuarded(navigator, &RecordNavigator::clicked, this, &TMainForm::navigate);
    connectGuarded(Elapsed, &QLineEdit::textChanged, this, &TMainForm::ElapsedChange);
    connectGuarded(FMask, &QComboBox::editTextChanged, this, &TMainForm::FMaskChange);
    // Before the two colons the name ShellFolder finds the class, although a member has the same
    // name. The first argument is that member.
    connectGuarded(ShellFolder, &ShellFolder::selectionChanged, this, &TMainForm::SHTChange);

    connectGuarded(Pic, &PictureView::clicked, this, &TMainForm::Stop1Click);
    connectGuarded(Pic, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { showPopup(Pic, at); });
    // The lambda takes the grid by value, so each of the two passes itself to showPopup.
    for (CatalogueGrid* grid : {PixGrid1, PixGrid}) {
        connectGuarded(grid, &CatalogueGrid::dblClick, this, &TMainForm::PixGridDblClick);
        connectGuarded(grid, &QWidget::customContextMenuRequested, this,
                       [this, grid](const QPoint& at) { showPopup(grid, at); });
    }
    connectGuarded(PixThumbs, &ThumbnailGrid::dblClick, this, &TMainForm::PixGridDblClick);
    connectGuarded(PixThumbs, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { showPopup(PixThumbs, at); });
    // The column and title signals are connected for the Search page's grid alone; PixGrid1 has no
    // handlers for them.
    connectGuarded(PixGrid, &CatalogueGrid::colExit, this, &TMainForm::PixGridColExit);
    connectGuarded(PixGrid, &CatalogueGrid::colEnter, this, &TMainForm::PixGridColEnter);
    connectGuarded(PixGrid, &CatalogueGrid::titleClick, this, &TMainForm::PixGridTitleClick);

    // Pairs each action with its handler. UpDate1 and UpDate2 have different ones, while
    // SplashScreen and WindowsVistaCompatibility1 share one. An action that is not listed does
    // nothing when it is chosen.
    const std::pair<QAction*, void (TMainForm::*)()> menu[] = {
        {FileFolder1, &TMainForm::FileFolder1Click}, {UpDate1, &TMainForm::UpDate1Click},
        {Colour1, &TMainForm::Colour1Click},         {Colour2, &TMainForm::Colour2Click},
        {GridColour, &TMainForm::GridColourClick},   {GridAlt1, &TMainForm::GridAlt1Click},
        {GridHighlight1, &TMainForm::GridHighlight1Click}, {Same1, &TMainForm::Same1Click},
        {Trash1, &TMainForm::Trash1Click},           {Thumbs1, &TMainForm::Thumbs1Click},
        {RefFolders1, &TMainForm::RefFolders1Click},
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
        {Untag1, &TMainForm::Untag1Click},
        {SameContent1, &TMainForm::SameContent1Click}, {Similar1, &TMainForm::Similar1Click},
        {ReviewDuplicates1, &TMainForm::ReviewDuplicates1Click},
    };
    for (const auto& [action, handler] : menu)
        connectGuarded(action, &QAction::triggered, this, handler);

    // With an interval of zero the timer fires once the waiting events are done. Starting it again
    // while it runs begins anew, so ten resize events in one go lead to a single fitAfterResize.
    fitting_ = new QTimer(this);
    fitting_->setSingleShot(true);
    fitting_->setInterval(0);
    connectGuarded(fitting_, &QTimer::timeout, this, &TMainForm::fitAfterResize);
    connectViewerKeys();
}

// popup() returns at once and the choice comes later, so the widget that was clicked is remembered
// for the handlers of the menu.
void TMainForm::showPopup(QWidget* source, const QPoint& position)
{
    popupSource_ = source;
    // A grid tells where it was clicked in its viewport, below the titles.
    const auto* area = qobject_cast<QAbstractScrollArea*>(source);
    // A point 5 pixels down in the viewport lies 5 pixels below the titles. Mapped from the grid
    // itself, it would put the menu too high by the height of the titles. The picture is no scroll
    // area and is mapped directly.
    PopupMenu1->popup((area ? area->viewport() : source)->mapToGlobal(position));
}

// Both navigators come here, and each button stands for one call on the shared Dataset. A number
// outside the list matches no case and does nothing.
void TMainForm::navigate(int button)
{
    Dataset& pix = Pix();
    switch (RecordNavigator::Button(button)) {
    case RecordNavigator::First: pix.First(); break;
    case RecordNavigator::Prior: pix.Prior(); break;
    case RecordNavigator::Next: pix.Next(); break;
    case RecordNavigator::Last: pix.Last(); break;
    case RecordNavigator::Insert: pix.Insert(); break;
    // The one button that asks first; without an OK the record stays.
    case RecordNavigator::Delete:
        if (dialogs().askOkCancel(QStringLiteral("Delete record?")))
            pix.Delete();
        break;
    case RecordNavigator::Post: pix.Post(); break;
    case RecordNavigator::Cancel: pix.Cancel(); break;
    case RecordNavigator::Refresh: pix.Refresh(); break;
    }
}

// Does two jobs: it waits for the frame of the window, and it makes the four count labels
// clickable. Events it does not use up go on to the base class.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // centreOnScreen has noted how much the frame added when it last ran. If that was 0 by 0 and
    // the frame now adds 4 by 32, the sizes differ and the frame has come. While they are equal
    // the filter goes on waiting.
    if (watched == windowHandle()
        && (event->type() == QEvent::Expose || event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && frameGeometry().size() - size() != centredFrameMargins_) {
        // The window manager's frame has come, some time around the first
        // expose: centre the outer size, and measure widths with it.
        windowHandle()->removeEventFilter(this);
        // The filter has been taken off by now, so the move made here does not lead back into this
        // branch.
        centreOnScreen();
        // Without this, the width added by the frame would count as a resize, and FormResize would
        // scale the columns for it.
        LastFormWidth = frameGeometry().width();
    }
    if (event->type() == QEvent::MouseButtonRelease
        && (watched == Label2 || watched == Label4 || watched == EdNo || watched == EdCnt)) {
        EdCntClick();
        // The release is used up here, so the label itself does not get it.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The handler is set first, so an error while loading is already logged. The file name must be
// known before LoadSettings reads it, and the colours are applied after the settings have come in.
// The handler holds this window, which is why the destructor clears it.
void TMainForm::FormCreate()
{
    setErrorHandler([this](const std::exception_ptr& error) { LogException(error); });
    runGuarded([this] {
        IniFileName = setup_.iniFileName;
        LoadSettings();
        ProgramFolder = setup_.programFolder;
        ApplyColours();
    });
}

// Runs once, from the first showEvent. The width noted here is the one the next FormResize scales
// from.
void TMainForm::FormShow()
{
    runGuarded([this] {
        FindMaxRef();
        LastFormWidth = frameGeometry().width();
        session_.findLastRef();
        EdDir->setText(settings.FolderStr);
        // The root takes the place of an empty folder in the settings themselves, so setPath in
        // FormActivate gets it as well.
        if (settings.FolderStr.isEmpty())
            settings.FolderStr = QStringLiteral("/");
        ShellFolder->setPath(settings.FolderStr);
    });
}

// Queued by the first showEvent. It brings the View page to the front and shows the current
// picture there.
void TMainForm::FormActivate()
{
    runGuarded([this] {
        PageControl->setCurrentWidget(TabView);
        settings.DateFormat = normalisedDateFormat(settings.DateFormat);
        ShellFolder->setPath(settings.FolderStr);
        Dataset& pix = Pix();
        if (pix.RecordCount() > 0) {
            const QString file = recordFile(pix);
            // A file that is missing or is a folder is passed over, so the window opens without a
            // picture and without an error.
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

// The columns follow the width of the whole window, frame included. Each is scaled from the last
// width to the new one, and the new one is then kept for the next resize. Zero means there is no
// earlier width to scale from, so the columns stay as they are.
void TMainForm::FormResize()
{
    const int formWidth = frameGeometry().width();
    if (LastFormWidth != 0) {
        for (int column = 0; column < PixGrid->model()->columnCount(); ++column)
            PixGrid->setColumnWidth(column,
                                    scaledColumnWidth(PixGrid->columnWidth(column), formWidth, LastFormWidth));
    }
    // Each fitting decodes the picture: the resize events that arrive together
    // (dragging an edge sends many) get one, after the last of them. Before the
    // first show there is none; the first activation shows the picture.
    if (shown_)
        fitting_->start();
    LastFormWidth = formWidth;
}

void TMainForm::fitAfterResize()
{
    // A picture that cannot be shown would otherwise raise a box at every step
    // of dragging the window's edge: the log keeps the reason, the picture on
    // display stays, and the widths go on following the window.
    try {
        // The picture on display, unchanged and large enough, is only laid
        // out again: a large photo takes seconds to decode.
        const int height = Panel1->height();
        // The count is tested first, so recordFile is not asked when there is no record. If the
        // picture on display will do, just its panel gets a new width, worked out from the height
        // and the picture's size.
        if (Pix().RecordCount() > 0 && coversWithoutDecoding(onDisplay_, shownFile_, recordFile(Pix()), height)) {
            placeImagePanel(panelWidthFor(height, onDisplay_.pictureSize));
            return;
        }
        FitPicture();
    } catch (...) {
        appendToLog(errorMessage(std::current_exception()));
    }
}

// The two guarded steps are separate on purpose of order: an error while saving ends the first
// one, and the second still stops the slideshow and posts.
void TMainForm::FormClose()
{
    stopDuplicateSearch();
    // The window closes even when the settings cannot be saved; the error is logged.
    runGuarded([this] { SaveSettings(); });
    runGuarded([this] {
        Stop1Click();
        // Writes a change the user has begun but not posted. In other states there is no edit to
        // post, and the call is left out.
        if (Pix().State() == DatasetState::Edit)
            Pix().Post();
    });
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window can be shown more than once, for example after it was hidden. Placing it and
    // filling it belong to the first time.
    if (shown_)
        return;
    // From now on FormResize may start the fitting timer.
    shown_ = true;
    centreOnScreen();
    // The window manager adds its frame only when it maps the window.
    windowHandle()->installEventFilter(this);
    FormShow();
    // The first activation follows once the window is on screen.
    QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
}

// Also notes what the frame adds at this moment. eventFilter compares with that, so a later frame
// leads to a second centring. The available area leaves out the space that desktop panels reserve.
void TMainForm::centreOnScreen()
{
    centredFrameMargins_ = frameGeometry().size() - size();
    move(centredFramePosition(frameGeometry().size(), screen()->availableGeometry()));
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

// The close is accepted in every case that gets past FormClose: nothing here asks the user or
// turns it down.
void TMainForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

// A reason for trouble with the file goes to the log, and the widgets are then filled from
// whatever settings holds.
void TMainForm::LoadSettings()
{
    if (const QString why = loadSettingsFile(IniFileName, settings, dialogs()); !why.isEmpty())
        appendToLog(why);
    // The box is already connected, so a text that differs from the one it shows runs
    // ElapsedChange.
    Elapsed->setText(settings.ElapseStr);
    // setChecked does not send triggered, so showing the setting does not run Trash1Click.
    Trash1->setChecked(isOn(settings.TrashStr));
    showThumbnailSize();
    // Showing the setting is no change of it: only the user's pick or typing
    // runs FMaskChange, which would store -1 for a position outside the list.
    const QSignalBlocker quiet(FMask);
    // The signals stay blocked until quiet goes at the end of the function, so this has to remain
    // within its scope.
    FMask->setCurrentIndex(maskEntryIndex(settings.Mask, FMask->count()));
}

// The slideshow time is taken from the box as it stands, not from settings.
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
    // The namespace is needed: the plain name would find this method itself, which hides the free
    // function.
    fotarium::appendToLog(logFileName(), message);
}
