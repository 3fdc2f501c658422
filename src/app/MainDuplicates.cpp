// The window's commands that find duplicates by what the files hold: the
// search runs on worker threads while the window stays responsive, and its
// plan of tags is applied here, on the window's thread.
#include "app/Main.h"

#include "catalogue/CatalogueCommands.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"
#include "core/Error.h"
#include "core/GuardedConnect.h"
#include "core/PathEscape.h"
#include "catalogue/Database.h"
#include "duplicates/CatalogueReview.h"
#include "duplicates/ContentHash.h"
#include "duplicates/GroupStore.h"
#include "duplicates/FingerprintCache.h"
#include "duplicates/SameContent.h"
#include "duplicates/SearchRunner.h"
#include "duplicates/SimilarPictures.h"
#include "toolkit/Dialogs.h"
#include "viewer/DuplicateReviewWindow.h"

#include <QAction>
#include <QProgressDialog>

using namespace fotarium;

namespace {

QString closingMessage(int tagged, const TagPlan& plan)
{
    return QStringLiteral("Records Tagged : %1\r\nGroups found : %2\r\nRecords sharing a File with another Record : %3"
                          "\r\nFiles that could not be read : %4")
        .arg(tagged)
        .arg(plan.groupsFound)
        .arg(plan.sharedFileRecords)
        .arg(plan.unreadableFiles);
}

} // namespace

void TMainForm::SameContent1Click()
{
    startDuplicateSearch(DuplicateSearch::SameContent);
}

void TMainForm::Similar1Click()
{
    startDuplicateSearch(DuplicateSearch::Similar);
}

void TMainForm::RefFolders1Click()
{
    const std::optional<QStringList> folders = dialogs().chooseFolders(
        QStringLiteral("Reference Folders"),
        QStringLiteral("\"Same Content ?\" and \"Similar ?\" keep the files below these folders and never tag them."),
        splitFolders(settings.RefFoldersStr));
    if (folders)
        settings.RefFoldersStr = joinedFolders(*folders);
}

void TMainForm::startDuplicateSearch(DuplicateSearch kind)
{
    if (!searchRunner_) {
        searchRunner_ = new SearchRunner(this);
        connectGuarded(searchRunner_, &SearchRunner::finished, this, &TMainForm::finishDuplicateSearch);
    }
    if (searchRunner_->running())
        return;
    Stop1Click();
    // Every record, as "Same ? " lists them; the search works on a copy of
    // what it needs, so the catalogue stays free to use meanwhile.
    openList(Pix(), ListQuery::ForTagging);
    // The search runs once: it takes the records over rather than copying them.
    searchRunner_->start([kind, records = recordInputs(Pix()),
                          folders = splitFolders(settings.RefFoldersStr)](WorkProgress& progress) mutable {
        FingerprintCache cache(FingerprintCache::defaultFileName());
        // Resolved here, off the window's thread: a folder on a disk that
        // does not answer must not hang the window.
        const ReferenceFolders references(folders);
        if (kind == DuplicateSearch::Similar)
            return planSimilar(std::move(records), PictureReader(), cache, progress, references);
        return planSameContent(std::move(records), {FileReader(), cache, progress}, references);
    });
    SameContent1->setEnabled(false);
    Similar1->setEnabled(false);

    searchProgress_ = new QProgressDialog(QStringLiteral("Reading files ..."), QStringLiteral("Cancel"), 0, 0, this);
    searchProgress_->setAttribute(Qt::WA_DeleteOnClose);
    searchProgress_->setMinimumDuration(500);
    connectGuarded(searchProgress_.data(), &QProgressDialog::canceled, searchRunner_, &SearchRunner::cancel);
    connectGuarded(searchRunner_, &SearchRunner::progressed, searchProgress_.data(), [this](qint64 done, qint64 total) {
        searchProgress_->setMaximum(int(std::min<qint64>(total, INT_MAX)));
        searchProgress_->setValue(int(std::min<qint64>(done, INT_MAX)));
    });
}

void TMainForm::finishDuplicateSearch(const TagPlan& plan, const QString& error)
{
    if (searchProgress_) {
        disconnect(searchRunner_, &SearchRunner::progressed, searchProgress_.data(), nullptr);
        searchProgress_->close();
    }
    SameContent1->setEnabled(true);
    Similar1->setEnabled(true);
    if (!plan.cacheProblem.isEmpty())
        appendToLog(plan.cacheProblem);
    if (!error.isEmpty()) {
        LogException(std::make_exception_ptr(Error(error)));
        return;
    }
    if (plan.cancelled) {
        EdCntClick();
        return;
    }
    // A tag that cannot be stored ends the walk; the tags stored before it stay.
    try {
        const int tagged = applyTagPlan(Pix(), plan).tagged;
        storeGroups(plan);
        EdCntClick();
        // A window left open shows the groups this search has just replaced.
        const bool reviewOpen = reviewWindow_;
        closeReviewWindow();
        if (plan.groupsFound == 0)
            dialogs().notice(closingMessage(tagged, plan));
        else if (dialogs().askYesNo(closingMessage(tagged, plan) + QStringLiteral("\r\n\r\nReview the groups now ?")) || reviewOpen)
            ReviewDuplicates1Click();
    } catch (...) {
        EdCntClick();
        LogException(std::current_exception());
    }
}

GroupStore& TMainForm::groupStore()
{
    if (!groupStore_)
        groupStore_ = std::make_unique<GroupStore>(GroupStore::defaultFileName(), identifyCatalogue(Pix().database().fileName()));
    return *groupStore_;
}

void TMainForm::storeGroups(const TagPlan& plan)
{
    GroupStore& store = groupStore();
    store.replace(plan);
    // Said once a run: the groups file stays as it is until it is put right.
    if (!store.problem().isEmpty() && !groupsProblemLogged_) {
        appendToLog(store.problem());
        groupsProblemLogged_ = true;
    }
}

std::unique_ptr<DuplicateReview> TMainForm::openDuplicateReview()
{
    return fotarium::openDuplicateReview(Pix(), groupStore(), splitFolders(settings.RefFoldersStr));
}

void TMainForm::ReviewDuplicates1Click()
{
    // Opened anew each time, so that it shows the groups and tags of now.
    closeReviewWindow();
    review_ = openDuplicateReview();
    auto* window = new DuplicateReviewWindow(*review_, dialogs(), *system_, [this](const QString& line) { appendToLog(line); },
                                             this);
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    reviewWindow_ = window;
    connectGuarded(window, &DuplicateReviewWindow::showRecord, this, &TMainForm::showReviewedRecord);
    connectGuarded(window, &DuplicateReviewWindow::tagsChanged, this, &TMainForm::EdCntClick);
    // Closing it hands the focus back to this window, as our other windows do.
    connect(window, &QObject::destroyed, this, &TMainForm::FormActivate);
    window->show();
    window->raise();
    window->activateWindow();
}

void TMainForm::closeReviewWindow()
{
    if (reviewWindow_) {
        disconnect(reviewWindow_, nullptr, this, nullptr);
        delete reviewWindow_;
    }
    review_.reset();
}

void TMainForm::showReviewedRecord(qint64 ref)
{
    Stop1Click();
    Dataset& pix = Pix();
    if (!pix.Active() || !pix.Locate(ref)) {
        AllBtnClick();
        // Gone meanwhile: the review shows it as deleted when it reads the group again.
        if (!pix.Locate(ref))
            return;
    }
    PixGridDblClick();
    raise();
    activateWindow();
}

void TMainForm::stopDuplicateSearch()
{
    if (searchRunner_)
        searchRunner_->stopAndWait();
    if (searchProgress_)
        searchProgress_->close();
}
