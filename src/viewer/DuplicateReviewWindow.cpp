/*
 * Lets the user go through groups of duplicate pictures and tag or untag them. Choosing a group
 * leads through groupChosen to showGroup, which reads the group's records into the pictures model;
 * choosing a picture leads to pictureChosen, which refreshes the actions and the large view. A
 * tagging command goes through change to the review object, after which the group is read again,
 * so the window shows what is stored. The commands work on group_ and the current row of the
 * pictures view. One event filter shares the cursor keys out between the two lists.
 */
#include "viewer/DuplicateReviewWindow.h"

#include "core/GuardedConnect.h"
#include "toolkit/Dialogs.h"
#include "toolkit/SystemSeam.h"
#include "viewer/ReviewGroupModel.h"
#include "viewer/ReviewPictures.h"
#include "viewer/SideBySideView.h"
#include "viewer/ThumbnailLoader.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace fotarium {

DuplicateReviewWindow::DuplicateReviewWindow(DuplicateReview& review, Dialogs& dialogs, SystemSeam& system,
                                             std::function<void(const QString&)> log, QWidget* parent)
    : QWidget(parent, Qt::Window), review_(review), dialogs_(dialogs), system_(system)
{
    setObjectName(QStringLiteral("ReviewDuplicates"));
    setWindowTitle(QStringLiteral("Review Duplicates"));
    thumbnails_ = new ThumbnailLoader(ThumbnailSize::Normal, std::move(log), this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter(Qt::Horizontal);
    layout->addWidget(splitter);
    groupSide_ = new QStackedWidget;
    buildGroups(groupSide_);
    splitter->addWidget(groupSide_);
    splitter->addWidget(buildPictures());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({430, 850});
    resize(1280, 820);

    if (const QString problem = review_.problem(); !problem.isEmpty()) {
        problem_->setText(problem + QStringLiteral("\n\nSearch again with \"Same Content ?\" or \"Similar ?\" "
                                                   "to find the duplicates anew."));
        groupSide_->setCurrentWidget(problem_);
    } else if (review_.groups().empty()) {
        problem_->setText(QStringLiteral("The last searches found no duplicates."));
        groupSide_->setCurrentWidget(problem_);
    } else if (groupModel_->rowCount() > 0) {
        // The list is already sorted, so row 0 is the group that frees the most space. Choosing it
        // fills the picture side through groupChosen, which is why both sides have to be built by
        // now.
        groupList_->setCurrentIndex(groupModel_->index(0, 0));
    }
    // The keys act at once: the filter takes the focus only when clicked.
    groupList_->setFocus();
    // Where no group was chosen above, no selection signal has set the actions, and they would
    // stay enabled without a picture.
    updateActions();
}

DuplicateReviewWindow::~DuplicateReviewWindow() = default;

void DuplicateReviewWindow::buildGroups(QStackedWidget* side)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    folderFilter_ = new QLineEdit;
    folderFilter_->setObjectName(QStringLiteral("FolderFilter"));
    folderFilter_->setPlaceholderText(QStringLiteral("Filter by folder"));
    folderFilter_->setClearButtonEnabled(true);
    column->addWidget(folderFilter_);

    groupModel_ = new ReviewGroupModel(review_.groups(), this);
    groupList_ = new QTreeView;
    groupList_->setObjectName(QStringLiteral("GroupList"));
    groupList_->setRootIsDecorated(false);
    // Lets the view work out row positions without measuring each row.
    groupList_->setUniformRowHeights(true);
    groupList_->setAlternatingRowColors(true);
    groupList_->setSelectionMode(QAbstractItemView::SingleSelection);
    groupList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    groupList_->setModel(groupModel_);
    // Widths of our own: fitting them to the contents would read every group.
    QHeaderView* header = groupList_->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ReviewGroupModel::KeptName, QHeaderView::Stretch);
    const QFontMetrics metrics = groupList_->fontMetrics();
    const int room = metrics.horizontalAdvance(QLatin1Char('M')) * 2; // margins and the sort indicator
    groupList_->setColumnWidth(ReviewGroupModel::Pictures, metrics.horizontalAdvance(QStringLiteral("Pictures")) + room);
    groupList_->setColumnWidth(ReviewGroupModel::Search, metrics.horizontalAdvance(QStringLiteral("Same Content")) + room);
    groupList_->setColumnWidth(ReviewGroupModel::Freed, metrics.horizontalAdvance(QStringLiteral("Space Freed")) + room);
    // The largest savings first; a title click sorts by its column. The
    // indicator is set first, so that the list is sorted once.
    header->setSortIndicator(ReviewGroupModel::Freed, Qt::DescendingOrder);
    groupList_->setSortingEnabled(true);
    column->addWidget(groupList_);
    side->addWidget(page);

    problem_ = new QLabel;
    problem_->setObjectName(QStringLiteral("Problem"));
    problem_->setWordWrap(true);
    problem_->setAlignment(Qt::AlignCenter);
    problem_->setMargin(24);
    side->addWidget(problem_);

    connectGuarded(folderFilter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        groupModel_->setFolderFilter(text);
    });
    // Connected after the first sort, so that nothing it signals can reach groupChosen before
    // buildPictures has made the widgets that it fills.
    connectGuarded(groupModel_, &QAbstractItemModel::modelReset, this, [this] {
        // The group shown stays chosen while the filter keeps it.
        const int row = groupModel_->rowOf(group_);
        // A group that the filter removed has a negative row, which becomes row 0, the first one
        // left. With no rows left there is no index to choose and so no selection signal, and
        // groupChosen is called directly.
        if (row >= 0 || groupModel_->rowCount() > 0)
            groupList_->setCurrentIndex(groupModel_->index(std::max(row, 0), 0));
        else
            groupChosen({});
    });
    connectGuarded(groupList_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& current) { groupChosen(current); });
    folderFilter_->installEventFilter(this);
    groupList_->installEventFilter(this);
}

QWidget* DuplicateReviewWindow::buildPictures()
{
    auto* side = new QWidget;
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    picturesModel_ = new ReviewPicturesModel(this);
    picturesView_ = new ReviewPicturesView(picturesModel_, thumbnails_);
    picturesView_->setObjectName(QStringLiteral("Pictures"));
    column->addWidget(picturesView_);
    largeView_ = new SideBySideView;
    largeView_->setObjectName(QStringLiteral("LargeView"));
    largeView_->setContextMenuPolicy(Qt::CustomContextMenu);
    largeView_->setFocusPolicy(Qt::ClickFocus);
    column->addWidget(largeView_, 1);

    keep_ = action("KeepBtn", QStringLiteral("Keep This One"), Qt::Key_K,
                   QStringLiteral("Untag this picture and tag the group's others, but those in a reference folder"),
                   &DuplicateReviewWindow::keepCurrent);
    tag_ = action("TagBtn", QStringLiteral("Tag"), Qt::Key_T, QStringLiteral("Tag this picture"),
                  &DuplicateReviewWindow::tagCurrent);
    untag_ = action("UntagBtn", QStringLiteral("Untag"), Qt::Key_U, QStringLiteral("Untag this picture"),
                    &DuplicateReviewWindow::untagCurrent);
    show_ = action("ShowBtn", QStringLiteral("Show on View"), Qt::Key_V,
                   QStringLiteral("Show this picture on the main window's \"View\" page"),
                   &DuplicateReviewWindow::showCurrent);
    folder_ = action("FolderBtn", QStringLiteral("Open Folder"), Qt::Key_O,
                     QStringLiteral("Open this picture's folder in the file manager"),
                     &DuplicateReviewWindow::openCurrentFolder);
    // Has no slot: triggering it flips its check mark, and the toggled signal redraws the large
    // view.
    sideBySide_ = action("SideBySideBtn", QStringLiteral("Side by Side"), Qt::Key_S,
                         QStringLiteral("Show the group's first picture beside this one, at the same scale"), nullptr);
    sideBySide_->setCheckable(true);
    sideBySide_->setChecked(true);
    // Connected after the initial check, which therefore draws nothing yet.
    connectGuarded(sideBySide_, &QAction::toggled, this, [this] { showLargeView(); });

    auto* buttons = new QHBoxLayout;
    for (QAction* item : {keep_, tag_, untag_, show_, folder_, sideBySide_}) {
        auto* button = new QToolButton;
        button->setObjectName(item->objectName());
        // Text, tooltip, enabled state and click all come from the action, so updateActions needs
        // to know nothing of the buttons.
        button->setDefaultAction(item);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(100);
        buttons->addWidget(button);
        if (item == untag_ || item == folder_)
            buttons->addSpacing(16);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);

    connectGuarded(picturesView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this] { pictureChosen(); });
    connectGuarded(picturesView_, &QAbstractItemView::doubleClicked, this, [this] { showCurrent(); });
    connectGuarded(picturesView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // A right click on a picture makes it current first, as the menu acts on the current one;
        // a click beside the pictures keeps the choice.
        if (const QModelIndex index = picturesView_->indexAt(position); index.isValid())
            picturesView_->setCurrentIndex(index);
        showMenu(picturesView_->viewport(), position);
    });
    connectGuarded(largeView_, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& position) { showMenu(largeView_, position); });
    picturesView_->installEventFilter(this);
    largeView_->installEventFilter(this);
    return side;
}

// Makes a command that a button, a key and a menu can share. Adding it to the window is what makes
// its shortcut work there. The tooltip becomes, for example, "Tag this picture (T)".
QAction* DuplicateReviewWindow::action(const char* name, const QString& text, const QKeySequence& key,
                                       const QString& hint, void (DuplicateReviewWindow::*slot)())
{
    auto* item = new QAction(text, this);
    item->setObjectName(QLatin1String(name));
    // A plain letter will do: a focused line edit claims printable keys ahead of shortcuts, so
    // typing K into the filter writes the letter.
    item->setShortcut(key);
    item->setToolTip(QStringLiteral("%1 (%2)").arg(hint, key.toString(QKeySequence::NativeText)));
    addAction(item);
    if (slot)
        connectGuarded(item, &QAction::triggered, this, slot);
    return item;
}

std::vector<ReviewRecord> DuplicateReviewWindow::records() const
{
    std::vector<ReviewRecord> records;
    for (const ReviewPicture& picture : picturesModel_->pictures())
        records.push_back(picture.record);
    return records;
}

// Points into the pictures model, so the result must not be used after the next setPictures. Null
// when no picture is chosen.
const ReviewRecord* DuplicateReviewWindow::currentRecord() const
{
    const QModelIndex current = picturesView_->currentIndex();
    return current.isValid() ? &picturesModel_->at(current.row()).record : nullptr;
}

void DuplicateReviewWindow::groupChosen(const QModelIndex& current)
{
    if (!current.isValid()) {
        // Zero marks that no group is shown.
        group_ = 0;
        picturesModel_->setPictures({});
        pictureChosen();
        return;
    }
    showGroup(groupModel_->groupAt(current.row()).id, 0);
}

// Reads the group afresh and makes the picture ref current, or the first one if ref is not in the
// group. New choices and reloads after a change both come through here.
void DuplicateReviewWindow::showGroup(qint64 group, qint64 ref)
{
    group_ = group;
    std::vector<ReviewPicture> pictures;
    // An error ends the reading but not the function: pictures gathered before it are still shown
    // after the message.
    try {
        for (const ReviewRecord& record : review_.records(group))
            pictures.push_back(lookAt(record));
    } catch (const std::exception& error) {
        dialogs_.error(QString::fromUtf8(error.what()));
    }
    picturesModel_->setPictures(std::move(pictures));
    // If ref sits in row 3, row 3 becomes current again; a negative row becomes 0. In an empty
    // group 0 is not below the row count of 0, so nothing is chosen.
    const int row = std::max(0, picturesModel_->rowOf(ref));
    if (row < picturesModel_->rowCount())
        picturesView_->setCurrentIndex(picturesModel_->index(row, 0));
    picturesView_->wantThumbnails();
    // Called directly because an empty group brings no selection signal, yet the actions and the
    // large view must still be cleared.
    pictureChosen();
}

void DuplicateReviewWindow::pictureChosen()
{
    updateActions();
    showLargeView();
}

void DuplicateReviewWindow::updateActions()
{
    const ReviewRecord* record = currentRecord();
    // A deleted record leaves only Open Folder enabled among these five; otherwise either Tag or
    // Untag is enabled, depending on the record's tag.
    const bool there = record && record->state != RecordState::Deleted;
    keep_->setEnabled(there);
    tag_->setEnabled(there && !record->tagged);
    untag_->setEnabled(there && record->tagged);
    show_->setEnabled(there);
    folder_->setEnabled(record != nullptr);
}

void DuplicateReviewWindow::showLargeView()
{
    const QModelIndex current = picturesView_->currentIndex();
    if (!current.isValid()) {
        largeView_->setPictures({}, {});
        return;
    }
    // With side by side on, current row 2 shows rows 0 and 2, and current row 0 shows rows 0 and
    // 1, so that the first picture is not put beside itself. Otherwise the current picture stands
    // alone.
    std::vector<int> rows{current.row()};
    // The group's first picture (the one the search kept) on the left.
    if (sideBySide_->isChecked() && picturesModel_->rowCount() > 1)
        rows = current.row() == 0 ? std::vector<int>{0, 1} : std::vector<int>{0, current.row()};
    QStringList files, captions;
    for (const int row : rows) {
        const ReviewPicture& picture = picturesModel_->at(row);
        files << picture.record.file;
        captions << recordStatus(picture.record) + QStringLiteral(":  ") + QFileInfo(picture.record.file).fileName();
    }
    largeView_->setPictures(files, captions);
}

void DuplicateReviewWindow::showMenu(QWidget* source, const QPoint& position)
{
    if (!currentRecord())
        return;
    QMenu menu(this);
    // These are the buttons' own actions, so the menu shows the same enabled state; they belong to
    // the window and outlive the menu.
    menu.addActions({keep_, tag_, untag_});
    menu.addSeparator();
    menu.addActions({show_, folder_});
    menu.exec(source->mapToGlobal(position));
}

// Runs one tagging step on the current picture, then reloads the group with that picture still
// current. Does nothing without a picture or on a deleted record.
void DuplicateReviewWindow::change(const std::function<void(qint64 ref)>& step)
{
    const ReviewRecord* record = currentRecord();
    if (!record || record->state == RecordState::Deleted)
        return;
    // Copied out because showGroup replaces the pictures that record points into.
    const qint64 ref = record->ref;
    try {
        step(ref);
    } catch (const std::exception& error) {
        dialogs_.error(QString::fromUtf8(error.what()));
    }
    // What was stored before an error stays: the window shows what the review holds now.
    showGroup(group_, ref);
    // Sent after an error too, since part of the step may have been stored.
    emit tagsChanged();
}

void DuplicateReviewWindow::keepCurrent()
{
    change([this](qint64 ref) { review_.keep(group_, ref); });
}

void DuplicateReviewWindow::tagCurrent()
{
    change([this](qint64 ref) { review_.setTagged(ref, true); });
}

void DuplicateReviewWindow::untagCurrent()
{
    change([this](qint64 ref) { review_.setTagged(ref, false); });
}

void DuplicateReviewWindow::showCurrent()
{
    // Double click and Enter call this without going through the action, so its disabled state
    // does not stop them and the record is tested here.
    if (const ReviewRecord* record = currentRecord(); record && record->state != RecordState::Deleted)
        emit showRecord(record->ref);
}

void DuplicateReviewWindow::openCurrentFolder()
{
    const ReviewRecord* record = currentRecord();
    if (!record)
        return;
    const QString folder = QFileInfo(record->file).absolutePath();
    // Tested first, so that a missing folder and a file manager that fails to open get different
    // messages.
    if (!QFileInfo(folder).isDir())
        dialogs_.error(QStringLiteral("The folder %1 is not there.").arg(folder));
    else if (!system_.openFolder(folder))
        dialogs_.error(QStringLiteral("No file manager could open the folder %1.").arg(folder));
}

// Sees the keys of the filter, the group list, the pictures and the large view before they do.
// Returning true keeps the key from the watched widget.
bool DuplicateReviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return QWidget::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Between groups, wherever the focus is.
        if (watched != groupList_) {
            // The resent key passes through this filter again, now with groupList_ as the watched
            // object. The test above then fails and the list handles the key; without that test
            // the call would repeat without end.
            QCoreApplication::sendEvent(groupList_, key);
            return true;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Between pictures; the filter's text keeps its own cursor keys.
        if (watched == groupList_ || watched == largeView_) {
            // Keys watched on picturesView_ itself are not resent, so this cannot loop either.
            QCoreApplication::sendEvent(picturesView_, key);
            return true;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in the filter or the group list is left to those widgets.
        if (watched == picturesView_ || watched == largeView_) {
            showCurrent();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace fotarium
