/*
 * Tests the duplicate review window and its group model without a real catalogue. A
 * FakeDuplicateReview holds groups of records and logs the calls made on it, while scripted
 * dialogs and a scripted system seam record what the window would have asked or opened. The window
 * tests follow one path: fill the fake, build the window on it, choose a picture, run an action,
 * then compare the statuses shown with those the fake holds. The model test works on plain
 * ReviewGroup values and needs no window.
 */
#include "viewer/DuplicateReviewWindow.h"
#include "viewer/ReviewGroupModel.h"
#include "viewer/ReviewPictures.h"
#include "viewer/ThumbnailLoader.h"

#include "picture/Thumbnail.h"
#include "support/FakeDuplicateReview.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedSystemSeam.h"
#include "support/TempDir.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace fotarium;
using namespace fotarium::test;

namespace {

// The folder and the freed bytes are given outright rather than worked out from records, so the
// model's sorting and filtering can be tested alone.
ReviewGroup group(qint64 id, const char* name, const char* folder, int pictures, SearchKind search, qint64 freed)
{
    ReviewGroup g;
    g.id = id;
    g.keptName = QString::fromUtf8(name);
    g.keptFolder = QString::fromUtf8(folder);
    g.pictures = pictures;
    g.search = search;
    g.freedBytes = freed;
    return g;
}

QStringList namesShown(const ReviewGroupModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, ReviewGroupModel::KeptName).data().toString();
    return names;
}

// The size follows from the ref (ref 11 gives 11000), so records differ in size without more
// arguments. A record starts either tagged or kept by the search, never both.
ReviewRecord record(qint64 ref, const QString& file, bool tagged, RecordState state = RecordState::Present,
                    bool underReference = false)
{
    ReviewRecord r;
    r.ref = ref;
    r.file = file;
    r.sizeAtSearch = 1000 * ref;
    r.tagged = tagged;
    r.keptBySearch = !tagged;
    r.state = state;
    r.underReference = underReference;
    return r;
}

// The statuses the window shows for the chosen group, in its order.
QStringList statusesShown(const DuplicateReviewWindow& window)
{
    QStringList statuses;
    const QAbstractItemModel* model = window.picturesView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        statuses << model->index(row, 0).data(ReviewPicturesModel::StatusRole).toString();
    return statuses;
}

// The statuses the review holds for a group, as the window should show them.
QStringList statusesHeld(FakeDuplicateReview& review, qint64 group)
{
    // The words come from recordStatus(), so a comparison with this list checks which record has
    // which status; the literal lists in the tests pin the wording itself.
    QStringList statuses;
    for (const ReviewRecord& r : review.records(group))
        statuses << recordStatus(r);
    return statuses;
}

// Members are built in the order they are declared, so the dialogs and the system seam must stand
// before the window that is handed both.
struct Window {
    explicit Window(FakeDuplicateReview& review)
        : window(review, dialogs, system, [](const QString&) {})
    {
        // No picture is decoded for a thumbnail here.
        window.thumbnails()->setFetch([](const QString&, ThumbnailSize, bool) { return ThumbnailResult{}; });
    }
    ScriptedDialogs dialogs;
    ScriptedSystemSeam system;
    DuplicateReviewWindow window;
};

} // namespace

TEST(ReviewGroupModel, SortsByEachColumnAndFiltersByFolder)
{
    // The sort order and the size text depend on the default locale, so it is fixed here and put
    // back at the end. A failed EXPECT carries on to that last line; an ASSERT would leave the
    // test early and let the locale leak into later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::vector<ReviewGroup> groups{
        group(1, "IMG_10.JPG", "/photos/2024", 2, SearchKind::SameContent, 5'000'000),
        group(2, "IMG_9.JPG", "/photos/2023", 5, SearchKind::Similar, 300),
        group(3, "beach.jpg", "/Photos/Holiday", 3, SearchKind::SameContent, 70'000),
    };
    struct Case {
        const char* name;
        int column; // -1: as found
        Qt::SortOrder order;
        QString filter;
        QStringList shown;
    };
    // By the locale "beach" comes before "IMG", although a plain code order puts capitals first,
    // and IMG_10 comes before IMG_9 because digits are compared one by one. In the descending
    // search order the two SameContent groups tie and stay as found. The filter "photos/20"
    // matches inside the path and leaves two groups, which ascend from 300 to 5,000,000 bytes.
    const std::vector<Case> cases{
        {"as found", -1, Qt::AscendingOrder, {}, {"IMG_10.JPG", "IMG_9.JPG", "beach.jpg"}},
        {"name, by the locale", ReviewGroupModel::KeptName, Qt::AscendingOrder, {}, {"beach.jpg", "IMG_10.JPG", "IMG_9.JPG"}},
        {"name, descending", ReviewGroupModel::KeptName, Qt::DescendingOrder, {}, {"IMG_9.JPG", "IMG_10.JPG", "beach.jpg"}},
        {"pictures", ReviewGroupModel::Pictures, Qt::AscendingOrder, {}, {"IMG_10.JPG", "beach.jpg", "IMG_9.JPG"}},
        {"search", ReviewGroupModel::Search, Qt::DescendingOrder, {}, {"IMG_9.JPG", "IMG_10.JPG", "beach.jpg"}},
        {"space freed", ReviewGroupModel::Freed, Qt::DescendingOrder, {}, {"IMG_10.JPG", "beach.jpg", "IMG_9.JPG"}},
        {"folder, letter case aside", ReviewGroupModel::Freed, Qt::AscendingOrder, QStringLiteral("photos/20"), {"IMG_9.JPG", "IMG_10.JPG"}},
        {"folder of none", -1, Qt::AscendingOrder, QStringLiteral("/music"), {}},
    };
    for (const Case& c : cases) {
        // A new model for each case, so no sort order or filter carries over.
        ReviewGroupModel model(groups);
        model.setFolderFilter(c.filter);
        if (c.column >= 0)
            model.sort(c.column, c.order);
        EXPECT_EQ(namesShown(model), c.shown) << c.name;
    }
    ReviewGroupModel model(groups);
    // Sizes are shown in decimal units: 5,000,000 bytes are 5.0 MB, where units of 1024 would give
    // 4.8.
    EXPECT_EQ(model.index(0, ReviewGroupModel::Freed).data().toString(), QStringLiteral("5.0 MB"));
    EXPECT_EQ(model.index(1, ReviewGroupModel::Search).data().toString(), QStringLiteral("Similar"));
    EXPECT_EQ(model.index(2, ReviewGroupModel::Pictures).data().toInt(), 3);
    QLocale::setDefault(before);
}

TEST(DuplicateReviewWindow, EachActionCallsTheReviewAndShowsTheTagsItHolds)
{
    const TempDir dir;
    FakeDuplicateReview review;
    const QString a = dir.write(QStringLiteral("a/IMG_1.JPG")), b = dir.write(QStringLiteral("b/IMG_1.JPG")),
                  c = dir.write(QStringLiteral("ref/IMG_1.JPG"));
    review.addGroup(7, SearchKind::SameContent,
                    {record(11, a, false), record(12, b, true), record(13, c, false, RecordState::Present, true)});
    review.addGroup(8, SearchKind::Similar, {record(5, a, false), record(6, c, true)});
    Window w(review);
    DuplicateReviewWindow& window = w.window;
    QSignalSpy changed(&window, &DuplicateReviewWindow::tagsChanged);
    QSignalSpy shown(&window, &DuplicateReviewWindow::showRecord);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Review Duplicates"));
    // An ASSERT, because the steps below name group 7 and mean nothing on another group.
    ASSERT_EQ(window.currentGroup(), 7); // the most space first
    EXPECT_EQ(statusesShown(window), (QStringList{"Kept", "Tagged", "Kept"}));

    struct Step {
        const char* name;
        int picture;
        void (DuplicateReviewWindow::*action)();
        QString call;
    };
    // The expected call gives the group and then the ref for keep, but only the ref for tag and
    // untag: picture 1 of group 7 is ref 12, hence "keep 7 12". The steps build on each other, so
    // their order matters. The third tags ref 13, and the last must still end with it kept.
    const std::vector<Step> steps{
        {"keep the copy", 1, &DuplicateReviewWindow::keepCurrent, QStringLiteral("keep 7 12")},
        {"untag the first", 0, &DuplicateReviewWindow::untagCurrent, QStringLiteral("untag 11")},
        {"tag the one in a reference folder", 2, &DuplicateReviewWindow::tagCurrent, QStringLiteral("tag 13")},
        {"keep the first", 0, &DuplicateReviewWindow::keepCurrent, QStringLiteral("keep 7 11")},
    };
    for (const Step& step : steps) {
        // The actions take no argument and work on the current picture, so it has to be chosen
        // first.
        window.picturesView()->setCurrentIndex(window.picturesView()->model()->index(step.picture, 0));
        (window.*step.action)();
        EXPECT_EQ(review.calls.last(), step.call) << step.name;
        EXPECT_EQ(statusesShown(window), statusesHeld(review, 7)) << step.name;
        // The picture acted on stays chosen.
        EXPECT_EQ(window.picturesView()->currentIndex().row(), step.picture) << step.name;
    }
    // The one in a reference folder is left untagged when another is kept.
    EXPECT_EQ(statusesShown(window), (QStringList{"Kept", "Tagged", "Kept"}));
    // One signal for each step, however many records the step changed.
    EXPECT_EQ(changed.size(), int(steps.size()));

    // The last step left picture 0 chosen, so ref 11 is announced and its folder "a" is opened.
    window.showCurrent();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front().front().toLongLong(), 11);
    window.openCurrentFolder();
    EXPECT_EQ(w.system.openedFolders, QStringList{dir.path() + QStringLiteral("a")});
    EXPECT_TRUE(w.dialogs.calls.empty());

    // Keys: Down to the next group wherever the focus is, Right to the next picture.
    QTest::keyClick(window.picturesView(), Qt::Key_Down);
    EXPECT_EQ(window.currentGroup(), 8);
    QTest::keyClick(window.groupList(), Qt::Key_Right);
    // Group 8 opened on its first picture, ref 5, and Right moved on to ref 6.
    EXPECT_EQ(window.currentRecord()->ref, 6);
    QTest::keyClick(window.picturesView(), Qt::Key_Up);
    EXPECT_EQ(window.currentGroup(), 7);
}

TEST(DuplicateReviewWindow, AnErrorOfTheReviewIsShownAndWhatWasStoredStays)
{
    FakeDuplicateReview review;
    review.addGroup(1, SearchKind::SameContent,
                    {record(1, QStringLiteral("/p/a.jpg"), false), record(2, QStringLiteral("/p/b.jpg"), true),
                     record(3, QStringLiteral("/p/c.jpg"), true)});
    Window w(review);
    QSignalSpy changed(&w.window, &DuplicateReviewWindow::tagsChanged);
    // Keeping c takes three changes. The first two, on a and b, are stored, and the third, which
    // would untag c, fails.
    review.changesBeforeFailure = 2;
    w.window.picturesView()->setCurrentIndex(w.window.picturesView()->model()->index(2, 0));
    w.window.keepCurrent();
    ASSERT_EQ(w.dialogs.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(w.dialogs.texts(QStringLiteral("error")).front().contains(QStringLiteral("/p/c.jpg")));
    // Record 1 has gone from kept to tagged and c has kept its old tag. The window has to show
    // this half-done state as stored, not the state before the action or the one asked for.
    EXPECT_EQ(statusesShown(w.window), (QStringList{"Tagged", "Tagged", "Tagged"}));
    EXPECT_EQ(statusesShown(w.window), statusesHeld(review, 1));
    // The signal is still sent after a failure, since some tags did change.
    EXPECT_EQ(changed.size(), 1);
}

TEST(DuplicateReviewWindow, ARecordDeletedOrChangedSinceTheSearchShowsSo)
{
    FakeDuplicateReview review;
    review.addGroup(1, SearchKind::SameContent,
                    {record(1, QStringLiteral("/p/a.jpg"), false), record(2, QStringLiteral("/p/b.jpg"), true, RecordState::Changed),
                     record(3, QStringLiteral("/p/c.jpg"), true, RecordState::Deleted),
                     record(4, QStringLiteral("/ref/d.jpg"), false, RecordState::Present, true)});
    Window w(review);
    // A deleted record shows only "Deleted", although it was tagged, while a changed one keeps its
    // tag in the text.
    EXPECT_EQ(statusesShown(w.window), (QStringList{"Kept", "Changed, tagged", "Deleted", "Kept"}));
    const QAbstractItemModel* model = w.window.picturesView()->model();
    EXPECT_TRUE(model->index(3, 0).data(ReviewPicturesModel::FactsRole).toStringList().contains(
        QStringLiteral("In a reference folder")));
    // Nothing acts on a record that is gone.
    w.window.picturesView()->setCurrentIndex(model->index(2, 0));
    QSignalSpy shown(&w.window, &DuplicateReviewWindow::showRecord);
    w.window.keepCurrent();
    w.window.untagCurrent();
    w.window.showCurrent();
    // The actions were called directly, past the disabled button, so the window's methods must
    // refuse a deleted record themselves.
    EXPECT_TRUE(review.calls.isEmpty());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(w.window.findChild<QAction*>(QStringLiteral("KeepBtn"))->isEnabled());
}

TEST(DuplicateReviewWindow, SaysWhyTheGroupsAreGoneInPlaceOfTheList)
{
    FakeDuplicateReview review;
    // Set before the window is built, because the checks below follow its construction directly.
    review.problemText = QStringLiteral("The groups file /c/Groups.db is not Fotarium's.");
    Window w(review);
    auto* problem = w.window.findChild<QLabel*>(QStringLiteral("Problem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(w.window.findChild<QStackedWidget*>()->currentWidget(), problem);
    // Only the start is compared, which leaves the window free to add words of its own.
    EXPECT_TRUE(problem->text().startsWith(review.problemText));
    // With no group to choose, the current group is 0.
    EXPECT_EQ(w.window.currentGroup(), 0);
}
