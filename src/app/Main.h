// The main window: it owns every control of the "View", "Search" and
// "Pictures" pages and
// wires the commands to them; the catalogue session it shows is lent to it.
// Each component carries its name as objectName, and each handler is a public
// slot of the same name, so that tests and tools can find and drive them.
#pragma once

#include "core/DataPaths.h"
#include "core/Settings.h"
#include "picture/PictureFitting.h"

#include <QMainWindow>
#include <QPointer>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressDialog;
class QStatusBar;
class QTabWidget;
class QTimer;
class QTreeView;

namespace fotarium {
class CatalogueGrid;
class CatalogueSession;
class Dataset;
class Dialogs;
class DuplicateReview;
class DuplicateReviewWindow;
class GroupStore;
struct DeletionReport;
class FullScreen;
enum class Disposal;
class GradientPanel;
class PictureFileDeleter;
class PictureView;
class PixGridDelegate;
class PixTableModel;
class RecordNavigator;
class ShapeButton;
class ShellFolder;
class SearchRunner;
class Slideshow;
class SystemSeam;
struct TagPlan;
class ThumbnailGrid;
class ThumbnailLoader;
} // namespace fotarium

// Where the window finds its settings and its program folder, and which
// dialogs and process seam it talks through. The defaults are the program's.
struct MainFormSetup {
    QString iniFileName;    // empty: the user's data folder
    QString programFolder;  // empty: the executable's folder, with a trailing "/"
    fotarium::Dialogs* dialogs = nullptr;     // nullptr: real Qt dialogs
    fotarium::SystemSeam* system = nullptr;   // nullptr: real processes
    // Decodes and fits the current record's picture; empty: fotarium::fitPicture.
    std::function<fotarium::FittedPicture(const QString& fileName, int panelHeight)> fitPicture;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The session must outlive the window. A list the session reads aside is
    // waited for here; what its reading threw is thrown from here.
    explicit TMainForm(fotarium::CatalogueSession& session, const MainFormSetup& setup = {},
                       QWidget* parent = nullptr);
    ~TMainForm() override;

    // Shared state of the window.
    QString ProgramFolder;
    QString IniFileName;
    int LastFormWidth = 0;
    QString HelpText;
    fotarium::Settings settings;

    fotarium::Dataset& Pix() const;
    fotarium::Dialogs& dialogs() const { return *dialogs_; }
    // The review of the groups the last searches found, over this catalogue
    // and the reference folders of the settings now.
    std::unique_ptr<fotarium::DuplicateReview> openDuplicateReview();

    // Components, named as the window's design names them.
    QStatusBar* StatusBar1 = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabView = nullptr;
    QWidget* TabSearch = nullptr;
    QWidget* TabPictures = nullptr;
    fotarium::ThumbnailGrid* PixThumbs = nullptr; // the "Pictures" page's thumbnails
    QListView* Lister = nullptr; // over a QStringListModel of the found files

    fotarium::GradientPanel* Header1 = nullptr;
    fotarium::RecordNavigator* Navigator1 = nullptr;
    QLineEdit* Elapsed = nullptr;
    QWidget* Panel1 = nullptr;
    QFrame* ImagePanel = nullptr;
    fotarium::PictureView* Pic = nullptr;
    QWidget* Panel2 = nullptr;
    fotarium::CatalogueGrid* PixGrid1 = nullptr;
    fotarium::GradientPanel* Footer1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;

    fotarium::GradientPanel* Header2 = nullptr;
    fotarium::RecordNavigator* DBNavigator1 = nullptr;
    QLabel* EdDir = nullptr;
    QCheckBox* SubF = nullptr;
    fotarium::ShapeButton* AddBtn = nullptr;
    QComboBox* FMask = nullptr;
    fotarium::CatalogueGrid* PixGrid = nullptr;
    fotarium::ShellFolder* ShellFolder = nullptr;
    QTreeView* SHT = nullptr;
    fotarium::GradientPanel* Footer2 = nullptr;
    QLabel* EdNo = nullptr;
    QLabel* EdCnt = nullptr;

    // Footer buttons: the "View" page's carry a 2.
    fotarium::ShapeButton *ClrBtn2 = nullptr, *ClrBtn = nullptr;
    fotarium::ShapeButton *ClearBtn2 = nullptr, *ClearBtn = nullptr;
    fotarium::ShapeButton *RemTagsBtn2 = nullptr, *RemBtn = nullptr;
    fotarium::ShapeButton *SameBtn2 = nullptr, *SameBtn = nullptr;
    fotarium::ShapeButton *TaggedBtn2 = nullptr, *TaggedBtn = nullptr;
    fotarium::ShapeButton *AllBtn2 = nullptr, *AllBtn = nullptr;
    fotarium::ShapeButton *DeleteBtn2 = nullptr, *DeleteBtn = nullptr;
    fotarium::ShapeButton *DelTagBtn2 = nullptr, *DelTagBtn = nullptr;

    // Menus.
    QAction *FileFolder1 = nullptr, *UpDate1 = nullptr;
    QAction *SameContent1 = nullptr, *Similar1 = nullptr, *ReviewDuplicates1 = nullptr;
    QAction *Colour1 = nullptr, *Colour2 = nullptr, *GridColour = nullptr, *GridAlt1 = nullptr,
            *GridHighlight1 = nullptr, *Same1 = nullptr, *Trash1 = nullptr, *RefFolders1 = nullptr,
            *Thumbs1 = nullptr;
    QAction *Begin1 = nullptr, *Errors1 = nullptr, *Grids1 = nullptr, *Hints1 = nullptr,
            *SplashScreen = nullptr, *WindowsVistaCompatibility1 = nullptr;
    QAction *Print2 = nullptr, *AutoSize1 = nullptr, *AutoCentre1 = nullptr, *PrintFooter1 = nullptr;
    QAction *About1 = nullptr, *Blank1 = nullptr, *Rev = nullptr, *Stop1 = nullptr, *Fwd1 = nullptr,
            *UpDate2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *Copy1 = nullptr, *Delete1 = nullptr, *ag1 = nullptr, *Untag1 = nullptr;


public slots:
    // Lifecycle.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormResize();
    void FormClose();
    void LoadSettings();
    void SaveSettings();
    void LogException(const std::exception_ptr& error);

    // Catalogue: keys, counts and lists.
    void PixBeforePost();
    void FindMaxRef();
    void EdCntClick();
    void AllBtnClick();
    void TaggedBtnClick();

    // Folder search and import.
    void SHTChange();
    void FMaskChange();
    void AddBtnClick();
    void FileFolder1Click();

    // Tags and deleting.
    void SameBtnClick();
    void AutoTagBtnClick();
    void Untag1Click();
    void RemBtnClick();
    void ClrBtnClick();
    void ClearBtnClick();
    void Same1Click();
    void DeleteBtnClick();
    void DelTagBtnClick();
    void Delete1Click();
    void Trash1Click();
    void RefFolders1Click();
    void Thumbs1Click();

    // Duplicates by content, searched off the window's thread.
    void SameContent1Click();
    void Similar1Click();
    // The groups the searches found, in a window of their own beside this one.
    void ReviewDuplicates1Click();

    // Picture display and slideshow.
    void PixGridDblClick();
    void FitPicture();
    void Copy1Click();
    void Fwd1Click();
    void RevClick();
    void Stop1Click();
    void TimerNextTimer();
    void TimerBackTimer();
    void ElapsedChange();

    // Grids and colours.
    void PixGridColEnter();
    void PixGridColExit();
    void PixGridTitleClick();
    void Colour1Click();
    void Colour2Click();
    void GridColourClick();
    void GridAlt1Click();
    void GridHighlight1Click();
    void ApplyColours();

    // Printing, help, About and update.
    void Print2Click();
    void AutoSize1Click();
    void AutoCentre1Click();
    void PrintFooter1Click();
    void Begin1Click();
    void Errors1Click();
    void Grids1Click();
    void Hints1Click();
    void SplashScreenClick();
    void About1Click();
    void UpDate1Click();
    void UpDate2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls of the "View" and "Search" pages are made while the
    // catalogue's list may still be read aside; then the list is waited for,
    // the deletes a stop cut short are settled before the window opens, and
    // the grids get their models.
    void showCatalogue();
    void buildLayout();
    void buildViewPage();
    void buildSearchPage();
    void buildPicturesPage();
    void buildMenus();
    void connectCommands();
    fotarium::ShapeButton* footerButton(const char* name, const QString& caption, const QString& hint);
    struct FooterButton {
        fotarium::ShapeButton** slot;
        const char* name;
        const char* caption;
        const char* hint;
    };
    // A footer: the tagged and record counts, then the command buttons.
    fotarium::GradientPanel* buildFooter(const char* name, QLabel*& tagged, const char* taggedName,
                                         QLabel*& records, const char* recordsName,
                                         std::initializer_list<FooterButton> buttons);
    void showCounts(int tagged, int records);
    // Adds a line to the log without showing it (for errors met while painting).
    void appendToLog(const QString& message);
    // Found from the program folder, whatever stage the start has reached.
    QString logFileName() const { return fotarium::logFileName(setup_.programFolder); }
    QString resourceFolder() const { return fotarium::resourceFolder(setup_.programFolder); }
    void navigate(int button);
    fotarium::PictureFileDeleter ownFiles() const;
    // What "Delete", "Del Tag" and the popup "Delete" do with the files.
    fotarium::Disposal disposal() const;
    void reportUndeleted(const fotarium::DeletionReport& report);
    void showPopup(QWidget* source, const QPoint& position);
    void chooseColour(QString& setting, bool needsRestart);
    void showHelp(const QString& text);
    // Centres the window's frame in the screen's available area.
    void centreOnScreen();
    void fitAfterResize();
    // F11, Escape and the keys that step through the list while full screen, and Ctrl+Q.
    void connectViewerKeys();
    void toggleFullScreen();
    void placeImagePanel(int panelWidth);
    // The check mark of Thumbs1 and the thumbnails' size, from the setting.
    void showThumbnailSize();
    enum class DuplicateSearch { SameContent, Similar };
    void startDuplicateSearch(DuplicateSearch kind);
    void finishDuplicateSearch(const fotarium::TagPlan& plan, const QString& error);
    // Cancels a running search and waits for its workers.
    void stopDuplicateSearch();
    // Opened at the first search or review of the run, and kept: when its
    // file cannot be used it holds the groups in memory.
    fotarium::GroupStore& groupStore();
    void storeGroups(const fotarium::TagPlan& plan);
    // "Show on View" of the review: the record made current (listing all
    // records first when it is not listed) and shown.
    void showReviewedRecord(qint64 ref);
    void closeReviewWindow();
    // The widget a popup menu was last opened over.
    QPointer<QWidget> popupSource_;

    fotarium::CatalogueSession& session_;
    std::unique_ptr<fotarium::Dialogs> ownDialogs_;
    std::unique_ptr<fotarium::SystemSeam> ownSystem_;
    fotarium::Dialogs* dialogs_ = nullptr;
    fotarium::SystemSeam* system_ = nullptr;
    MainFormSetup setup_;
    fotarium::PixTableModel* viewModel_ = nullptr;
    fotarium::PixTableModel* searchModel_ = nullptr;
    fotarium::PixTableModel* thumbsModel_ = nullptr;
    fotarium::ThumbnailLoader* thumbnails_ = nullptr;
    fotarium::PixGridDelegate* delegate_ = nullptr;
    fotarium::Slideshow* slideshow_ = nullptr;
    fotarium::FullScreen* fullScreen_ = nullptr;
    fotarium::SearchRunner* searchRunner_ = nullptr;
    QPointer<QProgressDialog> searchProgress_;
    std::unique_ptr<fotarium::GroupStore> groupStore_;
    // The review the open review window shows; it outlives the window.
    std::unique_ptr<fotarium::DuplicateReview> review_;
    QPointer<fotarium::DuplicateReviewWindow> reviewWindow_;
    bool groupsProblemLogged_ = false;
    bool shown_ = false;
    QSize centredFrameMargins_; // what the frame added to the size the window was centred with
    QTimer* fitting_ = nullptr; // one fitting for the resizes that arrive together
    QString shownFile_; // the file the picture on display was decoded from
    fotarium::FittedPicture onDisplay_; // the picture on display, as it was fitted
};

// The program's version as major, minor and release joined by points ("3.4.1").
QString GetVersionText();
