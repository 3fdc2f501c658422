// The main window's controls and menus, as the window's design lays them out.
#include "app/Main.h"

#include "catalogue/CatalogueSession.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "core/DataPaths.h"
#include "core/Error.h"
#include "core/GuardedConnect.h"
#include "core/Version.h"
#include "deleting/DeleteCommands.h"
#include "deleting/PictureFileDeleter.h"
#include "duplicates/GroupStore.h"
#include "toolkit/CaptionedMenuBar.h"
#include "toolkit/GradientPanel.h"
#include "toolkit/HintStatusBar.h"
#include "toolkit/QtDialogs.h"
#include "toolkit/RecordNavigator.h"
#include "toolkit/ShapeButton.h"
#include "toolkit/ShellFolder.h"
#include "toolkit/SystemSeam.h"
#include "toolkit/TextCheckBox.h"
#include "viewer/CatalogueGrid.h"
#include "viewer/PictureView.h"
#include "viewer/PixGridDelegate.h"
#include "viewer/PixTableModel.h"
#include "viewer/Slideshow.h"
#include "viewer/ThumbnailGrid.h"
#include "viewer/ThumbnailLoader.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStringListModel>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

using namespace fotarium;

namespace {

// Qt takes the first of these families that is installed, so the later names are fallbacks. The
// size is in pixels, not points, so the text keeps step with the heights and widths below, which
// are pixels too.
QFont pixelFont(const QStringList& families, int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont cellFont() { return pixelFont({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")}, 12); }
QFont titleFont() { return pixelFont({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")}, 11); }
QFont arialFont(int pixels, bool bold = false)
{
    return pixelFont({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")},
                     pixels, bold);
}

// Panel1: the picture panel docked at the left (its width set by the fitting,
// free to reach under the grid), the grid panel docked at the right.
class BodyPanel : public QWidget {
public:
    using QWidget::QWidget;
    // Both stay null until buildViewPage has made the panels, and resizeEvent skips a null one.
    // Setting them moves nothing by itself: the next resize does.
    QWidget* left = nullptr;
    QWidget* right = nullptr;

protected:
    // Neither panel is in a layout, so their places come from here. A panel keeps its own width
    // and gets the full height. In a body 1000 wide the 204 of the right panel start at x = 796,
    // where an ImagePanel of 796 ends; a wider left panel runs on beneath the right one.
    void resizeEvent(QResizeEvent*) override
    {
        if (right)
            right->setGeometry(width() - right->width(), 0, right->width(), height());
        if (left)
            left->setGeometry(0, 0, left->width(), height());
    }
};

// An edit box with a flat one-pixel border, not the style's sunken frame.
class FlatEdit : public QLineEdit {
public:
    // Without the style's frame the text area would reach the edge of the widget. The margins of
    // one pixel keep it clear of the line that paintEvent draws there.
    explicit FlatEdit(const QString& text) : QLineEdit(text)
    {
        setFrame(false);
        setTextMargins(1, 1, 1, 1);
    }

protected:
    // The base class paints first, or its background would cover the border. Its painter has also
    // ended by then, which matters because a widget takes one active painter at a time.
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        QPainter painter(this);
        painter.setPen(Qt::black);
        // With a pen one pixel wide, drawRect puts its right and bottom lines just outside the
        // rectangle it is given. A box of 33 by 24 is therefore drawn as 32 by 23, and all four
        // lines stay inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// One column of a grid: its field, its width in pixels and how its cells and its title are
// aligned. An entry that names just a field and a width, such as {Field::Name, 135}, gets left
// alignment for both.
struct GridColumn {
    Field field;
    int width;
    Qt::Alignment text = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment title = Qt::AlignLeft | Qt::AlignVCenter;
};

// Works by position: entry i styles column i. The model must have been built from fieldsOf the
// same list, and the grid must already show that model, since the widths go to the grid's existing
// columns.
void styleColumns(PixTableModel* model, CatalogueGrid* grid, const std::vector<GridColumn>& columns)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        auto& look = model->look(int(i));
        look.font = cellFont();
        look.titleFont = titleFont();
        look.alignment = columns[i].text;
        look.titleAlignment = columns[i].title;
        // Runs after the common look has been set, so it replaces the font while the alignments
        // from the list stay.
        if (columns[i].field == Field::Tag) {
            // The tag mark stands out: red, bold.
            look.font = pixelFont({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")}, 12, true);
            look.textColour = Qt::red;
        }
        grid->setColumnWidth(int(i), columns[i].width);
    }
    // The looks were changed through references, which the model does not notice. It is told once,
    // after the last column.
    model->looksChanged();
}

// Keeps the order of the list. styleColumns depends on that to match the model's column numbers.
std::vector<Field> fieldsOf(const std::vector<GridColumn>& columns)
{
    std::vector<Field> fields;
    for (const auto& column : columns)
        fields.push_back(column.field);
    return fields;
}

// This and the next constant must stand above searchColumns, which uses them: the objects of a
// file are set up from top to bottom.
const Qt::Alignment centred = Qt::AlignCenter;
const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

// The widths come to 26 + 135 = 161, which fits the 202 that Panel2 leaves its grid: 204 less a
// margin of one pixel on either side.
const std::vector<GridColumn> viewColumns{{Field::Tag, 26}, {Field::Name, 135}};
// The order here is the order on screen. The widths add up to 36 + 254 + 261 + 149 + 56 + 68 =
// 824, within the grid's design width of 865. They are starting values, as FormResize changes them
// with the window. Size and Ref have left-aligned cells under right-aligned titles.
const std::vector<GridColumn> searchColumns{
    {Field::Tag, 36, centred, centred},
    {Field::Path, 254},
    {Field::Name, 261},
    {Field::DateTime, 149, right, right},
    {Field::Size, 56, Qt::AlignLeft | Qt::AlignVCenter, right},
    {Field::Ref, 68, Qt::AlignLeft | Qt::AlignVCenter, right},
};

// "/opt/app" becomes "/opt/app/", while "/" stays as it is. An empty folder becomes "/", the root.
// The text is taken by value, so the caller's string is untouched.
QString withTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString GetVersionText() { return versionText(programVersion()); }

// Fills the gaps in the window's own copy of the setup, so that later code can use setup_ without
// testing for missing parts. What the caller has set is kept. This has to be done before
// buildLayout, because showCatalogue already needs the file names and may show a dialog.
TMainForm::TMainForm(CatalogueSession& session, const MainFormSetup& setup, QWidget* parent)
    : QMainWindow(parent), session_(session), setup_(setup)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral(" Quillmark Fotarium"));
    if (setup_.iniFileName.isEmpty())
        setup_.iniFileName = settingsFileName();
    if (!setup_.fitPicture)
        setup_.fitPicture = [](const QString& fileName, int panelHeight) { return fitPicture(fileName, panelHeight); };
    // Qt gives the program's folder without a slash at its end, so one is added. A folder from the
    // caller is taken just as it was given.
    if (setup_.programFolder.isEmpty())
        setup_.programFolder = withTrailingSlash(QCoreApplication::applicationDirPath());
    if (!setup_.dialogs)
        ownDialogs_ = std::make_unique<QtDialogs>(this);
    // Points either at the caller's object or at the one made above. The window frees just its
    // own, so an object from the caller has to live as long as the window. The system seam below
    // follows the same rule.
    dialogs_ = setup_.dialogs ? setup_.dialogs : ownDialogs_.get();
    if (!setup_.system)
        ownSystem_ = std::make_unique<QtSystemSeam>();
    system_ = setup_.system ? setup_.system : ownSystem_.get();

    // The order of these four calls matters. The layout makes the widgets and the menus make the
    // actions, connectCommands needs the pointers to both, and FormCreate then loads the settings
    // into widgets that are already connected.
    buildLayout();
    buildMenus();
    connectCommands();
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The review window goes before the review it shows.
    closeReviewWindow();
    // Errors after the window has gone must not reach its handler.
    setErrorHandler({});
    // The session goes on after the window: its posts no longer reach this window.
    Pix().BeforePost = {};
}

Dataset& TMainForm::Pix() const { return session_.Pix(); }

// The hint is used twice, for the hint at the button and for the status bar. The button has no
// parent yet: the layout it is added to gives it one. The height of 28 is a default that a caller
// may change afterwards, as the Add button does.
ShapeButton* TMainForm::footerButton(const char* name, const QString& caption, const QString& hint)
{
    auto* button = new ShapeButton(caption);
    button->setObjectName(QLatin1String(name));
    setHint(button, hint);
    button->setStatusTip(hint);
    button->setFont(pixelFont({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")}, 11, true));
    button->setFixedHeight(28);
    button->setMinimumWidth(58);
    return button;
}

// Builds the footer for both pages. The results go straight into the window's members: tagged and
// records are references to label pointers, and each entry of buttons carries the address of a
// button pointer. The panel is returned without a parent, and the caller adds it to its page.
GradientPanel* TMainForm::buildFooter(const char* name, QLabel*& tagged, const char* taggedName, QLabel*& records,
                                      const char* recordsName, std::initializer_list<FooterButton> buttons)
{
    auto* panel = new GradientPanel;
    panel->setObjectName(QLatin1String(name));
    panel->setFixedHeight(40);
    auto* footer = new QHBoxLayout(panel);
    footer->setContentsMargins(16, 6, 16, 6);
    tagged = new QLabel;
    tagged->setObjectName(QLatin1String(taggedName));
    setHint(tagged, QStringLiteral("Number Tagged \r\nClick to Refresh"));
    records = new QLabel;
    records->setObjectName(QLatin1String(recordsName));
    setHint(records, QStringLiteral("Record Count \r\nClick to Refresh"));
    // The slash between the two counts is made on the spot, as nothing needs it later. The list
    // sets the order on screen: tagged, slash, records.
    for (QLabel* label : {tagged, new QLabel(QStringLiteral("/")), records}) {
        label->setFont(arialFont(13, true));
        label->setStyleSheet(QStringLiteral("color: white"));
        footer->addWidget(label);
    }
    // The stretch takes the spare width, which keeps the counts at the left and pushes the buttons
    // to the right.
    footer->addStretch();
    // The slot is the address of a member, so the entry with &ClrBtn2 leaves ClrBtn2 pointing at
    // the new button. connectCommands reads these members and must therefore run later.
    for (const FooterButton& button : buttons) {
        *button.slot = footerButton(button.name, QString::fromUtf8(button.caption), QString::fromUtf8(button.hint));
        footer->addWidget(*button.slot);
    }
    return panel;
}

// The steps depend on each other. The delegate comes before the two pages whose grids take it, and
// showCatalogue comes after them because it puts models on both grids. The pages are added in the
// order of their tabs: View, Search, Pictures.
void TMainForm::buildLayout()
{
    // Must be set before the first call of menuBar(), which would otherwise make a plain menu bar
    // of its own. buildMenus then fills this one.
    setMenuBar(new CaptionedMenuBar(this));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    setCentralWidget(PageControl);

    // One delegate paints both PixGrid1 and PixGrid. A view does not own its delegate, so the
    // window is made its parent.
    delegate_ = new PixGridDelegate(Pix(), settings, [this](const QString& message) {
        // Painting goes on with the default colour; the log keeps the reason.
        appendToLog(message);
    }, this);
    buildViewPage();
    buildSearchPage();
    showCatalogue();
    buildPicturesPage();
    // Search is in front while the window is being built; FormActivate turns to the View page once
    // the window is on screen.
    PageControl->setCurrentWidget(TabSearch);

    // The files an import found: shown over the pages only while it asks and adds.
    Lister = new QListView(this);
    Lister->setObjectName(QStringLiteral("Lister"));
    // A search may find a hundred thousand files: with one row height for
    // all, the list lays out none of them.
    Lister->setUniformItemSizes(true);
    // A view does not own its model, so the list is made the model's parent and the two go
    // together.
    Lister->setModel(new QStringListModel(Lister));
    // The list is in no layout. It is a direct child of the window with a fixed place, which lets
    // it lie over the pages.
    Lister->setGeometry(403, 200, 593, 317);
    Lister->hide();

    // 701 is the height left for the pages, so the heights of the menu bar and the status bar are
    // added to it. Of the width of 1184, the Search page's grid, gap and tree need 865 + 4 + 311 =
    // 1180.
    resize(1184, 701 + menuBar()->sizeHint().height() + StatusBar1->sizeHint().height());
}

// Settles unfinished deletes and then joins the two grids to the catalogue. It is called from the
// middle of buildLayout, as both grids must exist by then. The wait comes first, so nothing below
// runs beside the work it waits for.
void TMainForm::showCatalogue()
{
    session_.waitForList();
    // Deletes that a stop cut short are finished or undone before the window opens.
    // The settings file is not read yet, but it is protected already.
    const PictureFileDeleter ownFilesNow = PictureFileDeleter::forProgram(session_.database().fileName(),
                                                                          setup_.iniFileName, setup_.programFolder);
    // An empty shown text means there is nothing to tell. Otherwise the log gets its own text
    // before the box opens, so the entry is there even while the box waits for an answer.
    if (const SettlingReport unsettled = settlePendingDeletes(session_.database(), ownFilesNow);
        !unsettled.shown.isEmpty()) {
        appendToLog(unsettled.logged);
        dialogs().error(unsettled.shown);
    }
    // Each grid has its own model with its own columns, but both models stand on the same Dataset,
    // so the pages share one set of records. A model goes onto its grid before styleColumns sets
    // the widths.
    viewModel_ = new PixTableModel(Pix(), fieldsOf(viewColumns), this);
    PixGrid1->setPixModel(viewModel_);
    styleColumns(viewModel_, PixGrid1, viewColumns);
    searchModel_ = new PixTableModel(Pix(), fieldsOf(searchColumns), this);
    PixGrid->setPixModel(searchModel_);
    styleColumns(searchModel_, PixGrid, searchColumns);
}

// The header and the footer have fixed heights, and the body between them is added with a stretch
// of 1, so it takes up every change in the window's height.
void TMainForm::buildViewPage()
{
    TabView = new QWidget;
    TabView->setObjectName(QStringLiteral("TabView"));
    PageControl->addTab(TabView, QStringLiteral("View"));
    auto* page = new QVBoxLayout(TabView);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    Header1 = new GradientPanel;
    Header1->setObjectName(QStringLiteral("Header1"));
    Header1->setFixedHeight(40);
    Header1->setFont(arialFont(15, true));
    auto* header = new QHBoxLayout(Header1);
    header->setContentsMargins(16, 8, 8, 8);
    Navigator1 = new RecordNavigator;
    Navigator1->setObjectName(QStringLiteral("Navigator1"));
    header->addWidget(Navigator1);
    header->addStretch();
    // The 2 stands here until LoadSettings puts in the saved value.
    Elapsed = new FlatEdit(QStringLiteral("2"));
    Elapsed->setObjectName(QStringLiteral("Elapsed"));
    Elapsed->setFixedSize(33, 24);
    Elapsed->setAlignment(Qt::AlignCenter);
    Elapsed->setFont(arialFont(13, true));
    setHint(Elapsed, QStringLiteral("SlideShow Transition Time\r\n(# of 30 Sec Intervals)\r\nMin = 2       ie     1 sec"));
    header->addWidget(Elapsed);
    page->addWidget(Header1);

    // The variable keeps the type BodyPanel, which is needed further down to set left and right.
    auto* body = new BodyPanel;
    Panel1 = body;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    ImagePanel = new QFrame(Panel1);
    ImagePanel->setObjectName(QStringLiteral("ImagePanel"));
    ImagePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ImagePanel->setLineWidth(1);
    // A child without a layout needs a size of its own. 796 here and 204 for Panel2 make 1000; the
    // heights of 572 last until the first resize of the body.
    ImagePanel->resize(796, 572);
    auto* frame = new QVBoxLayout(ImagePanel);
    frame->setContentsMargins(1, 1, 1, 1);
    Pic = new PictureView;
    Pic->setObjectName(QStringLiteral("Pic"));
    setHint(Pic, QStringLiteral("Click to Stop SlideShow\r\nRight Click for options"));
    // With this policy a right click sends customContextMenuRequested, which connectCommands leads
    // to showPopup. The default policy would not send it.
    Pic->setContextMenuPolicy(Qt::CustomContextMenu);
    // Its design size until the first fitting makes it fill the panel.
    Pic->setFixedSize(640, 480);
    // The alignment keeps the picture at its own size in the top left corner, not stretched or
    // centred in the panel.
    frame->addWidget(Pic, 0, Qt::AlignLeft | Qt::AlignTop);
    // Made after ImagePanel, and of two siblings the later one lies on top. That is why a wide
    // picture goes under the grid and not over it.
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->resize(204, 572);
    auto* gridPanel = new QVBoxLayout(Panel2);
    gridPanel->setContentsMargins(1, 1, 1, 1);
    PixGrid1 = new CatalogueGrid;
    PixGrid1->setObjectName(QStringLiteral("PixGrid1"));
    PixGrid1->setItemDelegate(delegate_);
    setHint(PixGrid1, QStringLiteral("Double click to view\r\nTag Field uses  y"));
    gridPanel->addWidget(PixGrid1);
    // From here on, resizing the body places both panels.
    body->left = ImagePanel;
    body->right = Panel2;
    page->addWidget(Panel1, 1);

    // Label2 gets the tagged count and Label4 the record count. The eight buttons match those of
    // the Search page one for one, and connectCommands gives each pair a single handler.
    Footer1 = buildFooter("Footer1", Label2, "Label2", Label4, "Label4",
                          {{&ClrBtn2, "ClrBtn2", "Clr Tag ", "Remove TAGGED Records from Database (NOT Hard Drive)"},
                           {&ClearBtn2, "ClearBtn2", "Clear", "Empty Database (NOT Hard Drive)"},
                           {&RemTagsBtn2, "RemTagsBtn2", "Rem", "Remove Tags"},
                           {&SameBtn2, "SameBtn2", "Same ? ", "Tag Records having same DateTime as prior record"},
                           {&TaggedBtn2, "TaggedBtn2", "Tagged ", "Show Tagged Records"},
                           {&AllBtn2, "AllBtn2", "All", "Show All Records"},
                           {&DeleteBtn2, "DeleteBtn2", " Delete", "PERMENANTLY  Delete  CURRENT File  from  HDD"},
                           {&DelTagBtn2, "DelTagBtn2", " Del Tag  ", "PERMENANTLY  Delete  ALL TAGGED  Files  from  HDD"}});
    page->addWidget(Footer1);
}

void TMainForm::buildSearchPage()
{
    TabSearch = new QWidget;
    TabSearch->setObjectName(QStringLiteral("TabSearch"));
    PageControl->addTab(TabSearch, QStringLiteral("Search"));
    auto* page = new QVBoxLayout(TabSearch);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    Header2 = new GradientPanel;
    Header2->setObjectName(QStringLiteral("Header2"));
    Header2->setFixedHeight(40);
    auto* header = new QHBoxLayout(Header2);
    header->setContentsMargins(16, 8, 8, 8);
    DBNavigator1 = new RecordNavigator;
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    header->addWidget(DBNavigator1);
    header->addSpacing(16);
    // A starting text: FormShow replaces it with the folder from the settings.
    EdDir = new QLabel(QStringLiteral("D:\\My Pictures"));
    EdDir->setObjectName(QStringLiteral("EdDir"));
    setHint(EdDir, QStringLiteral("Current Search Path"));
    EdDir->setFont(arialFont(13, true));
    EdDir->setStyleSheet(QStringLiteral("color: white"));
    EdDir->setMinimumWidth(100);
    // The label's wish for width is ignored, so a long path cannot force the window wider. It gets
    // what the header has left, through the stretch of 1, but at least the 100 set above.
    EdDir->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(EdDir, 1);
    SubF = new TextCheckBox(QStringLiteral("Include"));
    SubF->setObjectName(QStringLiteral("SubF"));
    SubF->setChecked(true);
    setHint(SubF, QStringLiteral("Check to Include Sub Folders in Search"));
    header->addWidget(SubF);
    AddBtn = footerButton("AddBtn", QStringLiteral("Add"), QStringLiteral("Add Selected Folder"));
    // footerButton has fixed 28, but the header has room for 40 - 8 - 8 = 24.
    AddBtn->setFixedHeight(24);
    header->addWidget(AddBtn);
    FMask = new QComboBox;
    FMask->setObjectName(QStringLiteral("FMask"));
    // The list has a single entry, but other masks can be typed in. Both typing and picking reach
    // FMaskChange.
    FMask->setEditable(true);
    FMask->addItem(QStringLiteral("*.JPG"));
    FMask->setMaxVisibleItems(12);
    setHint(FMask, QStringLiteral("Files Types to Find\r\n eg  *.Jpg"));
    FMask->setFixedWidth(90);
    header->addWidget(FMask);
    page->addWidget(Header2);

    auto* body = new QHBoxLayout;
    // The gap and the footer's lower height below give the grid its design
    // size, 865 x 574, beside the 311 of the tree.
    body->setSpacing(4);
    PixGrid = new CatalogueGrid;
    PixGrid->setObjectName(QStringLiteral("PixGrid"));
    PixGrid->setItemDelegate(delegate_);
    setHint(PixGrid, QStringLiteral("Clicking Title = Sort by current column.\r\nTag Field uses  y\r\nSize in Kb"));
    body->addWidget(PixGrid, 1);
    // The namespace has to be written out: inside the class the plain name ShellFolder means the
    // member being set, which hides the type.
    ShellFolder = new fotarium::ShellFolder(TabSearch);
    SHT = ShellFolder->tree();
    SHT->setFixedWidth(311);
    body->addWidget(SHT);
    page->addLayout(body, 1);

    Footer2 = buildFooter("Footer2", EdNo, "EdNo", EdCnt, "EdCnt",
                          {{&ClrBtn, "ClrBtn", "Clr Tag ", "Remove TAGGED Records from Database"},
                           {&ClearBtn, "ClearBtn", "Clear", "Empty Database"},
                           {&RemBtn, "RemBtn", "Rem", "Remove Tags"},
                           {&SameBtn, "SameBtn", "Same ? ",
                            "Tag Records having same DateTime as prior records\r\n(May be in different Folders)"},
                           {&TaggedBtn, "TaggedBtn", "Tagged ", "Show Tagged Records"},
                           {&AllBtn, "AllBtn", "All", "Show All Records"},
                           {&DeleteBtn, "DeleteBtn", "Delete", "PERMENANTLY  Delete  CURRENT File  from  HDD"},
                           {&DelTagBtn, "DelTagBtn", "Del Tag  ", "PERMENANTLY  Delete  ALL TAGGED  Files  from  HDD"}});
    // buildFooter has already fixed the height at 40. The later call wins, and the body gains the
    // two pixels.
    Footer2->setFixedHeight(38);
    page->addWidget(Footer2);
}

// Built after showCatalogue, so its model too starts on a catalogue that is ready. The loader
// comes first because the grid takes it together with the model. It begins with the normal size,
// and LoadSettings calls showThumbnailSize afterwards.
void TMainForm::buildPicturesPage()
{
    TabPictures = new QWidget;
    TabPictures->setObjectName(QStringLiteral("TabPictures"));
    PageControl->addTab(TabPictures, QStringLiteral("Pictures"));
    auto* page = new QVBoxLayout(TabPictures);
    page->setContentsMargins(0, 0, 0, 0);
    thumbnails_ = new ThumbnailLoader(ThumbnailSize::Normal, [this](const QString& message) {
        appendToLog(message);
    }, this);
    thumbsModel_ = new PixTableModel(Pix(), {Field::Name}, this);
    PixThumbs = new ThumbnailGrid(thumbsModel_, thumbnails_);
    PixThumbs->setObjectName(QStringLiteral("PixThumbs"));
    PixThumbs->setFont(cellFont());
    setHint(PixThumbs, QStringLiteral("Double click to view\r\nRight Click for options"));
    page->addWidget(PixThumbs);
}

// Just makes the actions and keeps them in members. What they do is joined in connectCommands, so
// a new entry needs a line in the table there as well.
void TMainForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    // Puts an action straight on the bar, without a menu below it, so one click on About, Rev,
    // Stop or Fwd acts at once.
    auto top = [bar](const char* name, const QString& caption) {
        QAction* action = bar->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("File"));
    FileFolder1 = item(file, "FileFolder1", QStringLiteral("File Folder"));
    FileFolder1->setStatusTip(QStringLiteral("Search Start Folder"));
    FileFolder1->setToolTip(FileFolder1->statusTip());
    UpDate1 = item(file, "UpDate1", QStringLiteral("UpDate"));
    file->addSeparator();
    SameContent1 = item(file, "SameContent1", QStringLiteral("Same Content ?"));
    SameContent1->setStatusTip(QStringLiteral("Tag Records whose files hold the same bytes as the file of an earlier Record"));
    Similar1 = item(file, "Similar1", QStringLiteral("Similar ?"));
    Similar1->setStatusTip(QStringLiteral("Tag Records whose pictures look the same as a larger picture (any size or quality)"));
    ReviewDuplicates1 = item(file, "ReviewDuplicates1", QStringLiteral("Review Duplicates"));
    ReviewDuplicates1->setStatusTip(QStringLiteral("See each group the searches found side by side and choose the one to keep"));

    QMenu* configure = bar->addMenu(QStringLiteral("Configure"));
    Colour1 = item(configure, "Colour1", QStringLiteral("Top Colour"));
    Colour2 = item(configure, "Colour2", QStringLiteral("Bottom Colour"));
    GridColour = item(configure, "GridColour", QStringLiteral("Grid Colour"));
    GridAlt1 = item(configure, "GridAlt1", QStringLiteral("Grid Alternate"));
    GridHighlight1 = item(configure, "GridHighlight1", QStringLiteral("Grid Highlight"));
    configure->addSeparator();
    Same1 = item(configure, "Same1", QStringLiteral("Auto-Tag ?"));
    Same1->setStatusTip(QStringLiteral("Tag Duplicate records \"on-the-run\" during slideshow.\r\n - Moving DOWN through records"));
    configure->addSeparator();
    Trash1 = item(configure, "Trash1", QStringLiteral("Delete to Trash"));
    // A checkable action changes its mark before it sends triggered, so its handler runs with the
    // new state already set. The same goes for Thumbs1.
    Trash1->setCheckable(true);
    Trash1->setStatusTip(QStringLiteral("Delete and Del Tag move the files to the Trash instead of deleting them for good"));
    RefFolders1 = item(configure, "RefFolders1", QStringLiteral("Reference Folders ..."));
    RefFolders1->setStatusTip(QStringLiteral("Same Content and Similar keep the files below these folders and never tag them"));
    Thumbs1 = item(configure, "Thumbs1", QStringLiteral("Large Thumbnails"));
    Thumbs1->setCheckable(true);
    Thumbs1->setStatusTip(QStringLiteral("The Pictures page shows thumbnails of 256 pixels instead of 128"));

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    Begin1 = item(help, "Begin1", QStringLiteral("Begin"));
    Errors1 = item(help, "Errors1", QStringLiteral("Errors"));
    Grids1 = item(help, "Grids1", QStringLiteral("Grids"));
    Hints1 = item(help, "Hints1", QStringLiteral("Hints"));
    SplashScreen = item(help, "SplashScreen", QStringLiteral("Splash Screen"));
    WindowsVistaCompatibility1 = item(help, "WindowsVistaCompatibility1", QStringLiteral("Windows Compatibility"));

    QMenu* print = bar->addMenu(QStringLiteral("Print"));
    Print2 = item(print, "Print2", QStringLiteral("Print"));
    print->addSeparator()->setObjectName(QStringLiteral("N2"));
    // FormActivate replaces the captions of these three with ones that show the present setting,
    // such as "AutoSize : " and its value.
    AutoSize1 = item(print, "AutoSize1", QStringLiteral("AutoSize ?"));
    AutoCentre1 = item(print, "AutoCentre1", QStringLiteral("AutoCentre ?"));
    PrintFooter1 = item(print, "PrintFooter1", QStringLiteral("Print Footer ?"));

    About1 = top("About1", QStringLiteral("About"));
    // Nothing is connected to this entry: its blank caption just sets the slideshow commands apart
    // from the menus.
    Blank1 = top("Blank1", QStringLiteral(" "));
    Rev = top("Rev", QStringLiteral("Rev"));
    Rev->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    Stop1 = top("Stop1", QStringLiteral("Stop"));
    Stop1->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    Fwd1 = top("Fwd1", QStringLiteral("Fwd"));
    Fwd1->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    UpDate2 = top("UpDate2", QStringLiteral("UpDate"));

    // Belongs to no bar. showPopup opens this one menu for the picture, the two grids and the
    // thumbnails alike.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copy1 = item(PopupMenu1, "Copy1", QStringLiteral("Copy"));
    Delete1 = item(PopupMenu1, "Delete1", QStringLiteral("Delete"));
    Delete1->setStatusTip(QStringLiteral("Delete file from computer"));
    ag1 = item(PopupMenu1, "ag1", QStringLiteral("Tag"));
    Untag1 = item(PopupMenu1, "Untag1", QStringLiteral("Untag"));
}
