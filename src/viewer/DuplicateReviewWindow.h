// The "Review Duplicates" window: the groups the searches for duplicates
// found, listed on the left (sortable, filtered by folder), and the chosen
// group's pictures on the right, side by side with what their files tell,
// over a large view of one picture or two at the same scale. The user keeps
// one picture of a group, tags or untags one, shows one on the main window or
// opens its folder. It is modeless: the main window stays usable, and hears
// of every change through its signals.
#pragma once

#include "duplicates/DuplicateReview.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QTreeView;

namespace fotarium {

class Dialogs;
class ReviewGroupModel;
class ReviewPicturesModel;
class ReviewPicturesView;
class SideBySideView;
class SystemSeam;
class ThumbnailLoader;

class DuplicateReviewWindow : public QWidget {
    Q_OBJECT
public:
    // review, dialogs and system must outlive the window; log takes the line
    // the thumbnails write when their cache folder cannot be written.
    DuplicateReviewWindow(DuplicateReview& review, Dialogs& dialogs, SystemSeam& system,
                          std::function<void(const QString&)> log, QWidget* parent = nullptr);
    ~DuplicateReviewWindow() override;

    // The group shown on the right (0 when none), and its records as last read.
    qint64 currentGroup() const { return group_; }
    std::vector<ReviewRecord> records() const;
    // The record of the chosen picture, or nullptr.
    const ReviewRecord* currentRecord() const;

    // Components, for tests and tools.
    QTreeView* groupList() const { return groupList_; }
    ReviewGroupModel* groupModel() const { return groupModel_; }
    QLineEdit* folderFilter() const { return folderFilter_; }
    ReviewPicturesView* picturesView() const { return picturesView_; }
    SideBySideView* largeView() const { return largeView_; }
    ThumbnailLoader* thumbnails() const { return thumbnails_; }

public slots:
    void keepCurrent();
    void tagCurrent();
    void untagCurrent();
    void showCurrent();
    void openCurrentFolder();

signals:
    // "Show": the main window makes the record current and shows it on "View".
    void showRecord(qint64 ref);
    // Tags were changed through the review: the main window refreshes its counts.
    void tagsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGroups(QStackedWidget* side);
    QWidget* buildPictures();
    QAction* action(const char* name, const QString& text, const QKeySequence& key, const QString& hint,
                    void (DuplicateReviewWindow::*slot)());
    void groupChosen(const QModelIndex& current);
    // Reads the group's records anew and shows them, the picture of ref chosen (else the first).
    void showGroup(qint64 group, qint64 ref);
    void pictureChosen();
    void updateActions();
    void showLargeView();
    void showMenu(QWidget* source, const QPoint& position);
    // Runs a change through the review; its error goes to the user, and the
    // group is read anew whatever happened.
    void change(const std::function<void(qint64 ref)>& step);

    DuplicateReview& review_;
    Dialogs& dialogs_;
    SystemSeam& system_;
    qint64 group_ = 0;

    QStackedWidget* groupSide_ = nullptr;
    QLabel* problem_ = nullptr;
    QLineEdit* folderFilter_ = nullptr;
    QTreeView* groupList_ = nullptr;
    ReviewGroupModel* groupModel_ = nullptr;
    ThumbnailLoader* thumbnails_ = nullptr;
    ReviewPicturesModel* picturesModel_ = nullptr;
    ReviewPicturesView* picturesView_ = nullptr;
    SideBySideView* largeView_ = nullptr;
    QAction *keep_ = nullptr, *tag_ = nullptr, *untag_ = nullptr, *show_ = nullptr, *folder_ = nullptr,
            *sideBySide_ = nullptr;
};

} // namespace fotarium
