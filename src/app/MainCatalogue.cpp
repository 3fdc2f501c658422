// The catalogue's commands: keys, counts and lists, folder search and import,
// tags, and deleting picture files.
#include "app/Main.h"

#include "catalogue/CatalogueCommands.h"
#include "catalogue/CatalogueSession.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"
#include "catalogue/TagCommands.h"
#include "deleting/DeleteCommands.h"
#include "deleting/PictureFileDeleter.h"
#include "importing/Importer.h"
#include "importing/ScanFolder.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/Dialogs.h"
#include "toolkit/ShapeButton.h"
#include "toolkit/ShellFolder.h"
#include "viewer/CatalogueGrid.h"
#include "viewer/Slideshow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QElapsedTimer>
#include <QListView>
#include <QProgressDialog>
#include <QStringListModel>
#include <QTabWidget>

using namespace fotarium;

void TMainForm::PixBeforePost() { session_.assignKey(); }

void TMainForm::FindMaxRef() { session_.findMaxRef(); }

// EdNo and Label2 both show the tagged count, EdCnt and Label4 the record count. Setting all four
// here keeps the two pairs in step.
void TMainForm::showCounts(int tagged, int records)
{
    EdNo->setText(QString::number(tagged));
    Label2->setText(QString::number(tagged));
    EdCnt->setText(QString::number(records));
    Label4->setText(QString::number(records));
}

// Besides being a click handler, this is how the other commands refresh the counts after changing
// tags or records.
void TMainForm::EdCntClick()
{
    RecordCounts counts;
    {
        BusyCursor busy;
        counts = countRecords(Pix());
    }
    showCounts(counts.tagged, counts.records);
}

void TMainForm::AllBtnClick()
{
    openList(Pix(), ListQuery::AllRecords);
    // Both grids go back to their first column, whichever page is showing.
    PixGrid1->setCurrentColumn(0);
    PixGrid->setCurrentColumn(0);
}

void TMainForm::TaggedBtnClick()
{
    openList(Pix(), ListQuery::Tagged);
    PixGrid1->setCurrentColumn(0);
    PixGrid->setCurrentColumn(0);
}

void TMainForm::SHTChange()
{
    const QString path = ShellFolder->selectedPath();
    // With no folder selected, the setting and the label keep the last one.
    if (path.isEmpty())
        return;
    settings.FolderStr = path;
    EdDir->setText(path);
}

// The setting holds the entry's index as text: the third entry is stored as "2", and a mask that
// is not in the list as "-1".
void TMainForm::FMaskChange()
{
    // A typed mask that names no entry of the list selects none.
    settings.Mask = QString::number(FMask->findText(FMask->currentText(), Qt::MatchExactly));
}

void TMainForm::FileFolder1Click()
{
    // When no text comes back, SrchF keeps its value.
    if (const auto text = dialogs().inputText(QStringLiteral("Initial Search Point"),
                                              QStringLiteral("Enter eg C:\\My Pictures"), settings.SrchF))
        settings.SrchF = *text;
}

// Scans the folder into Lister, asks, and imports on a yes. Finding nothing, answering no,
// cancelling and an import stopped by an error all go on to the same closing steps.
void TMainForm::AddBtnClick()
{
    auto* listed = static_cast<QStringListModel*>(Lister->model());
    // Emptied before the scan, so that files of an earlier search do not stay listed if the scan
    // throws.
    listed->setStringList({});
    // Taken once: a slideshow tick rewrites the caption while the question is open.
    const QString folder = EdDir->text();
    const QStringList found = ScanFolder(folder, FMask->currentText(), SubF->isChecked());
    listed->setStringList(found);

    if (!found.isEmpty()) {
        Lister->show();
        Lister->raise();
        if (dialogs().askYesNo(QStringLiteral("Add these %1 Files ( and check for duplicate Records ) ?")
                                   .arg(found.size()))) {
            // No tick may move the dataset in the middle of an append.
            const auto hold = slideshow_->hold();
            // Locals are destroyed in reverse order: the progress dialog goes first, then the
            // frozen controls and the busy cursor, and the hold on the slideshow is let go last.
            BusyCursor busy;
            const FrozenControls frozen(Pix());
            QProgressDialog progress(QStringLiteral("Adding files ..."), QStringLiteral("Cancel"), 0,
                                     int(found.size()), this);
            // For a modal progress dialog setValue() also processes events, which is how a click
            // on Cancel gets through during the import. Window modality keeps input from this
            // window meanwhile.
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(1000);
            // Shown at most ten times a second: drawing it for each file took
            // longer than adding the file.
            QElapsedTimer sinceShown;
            sinceShown.start();
            // Starting at -100 lets the first call through at once: 0 - (-100) is 100, which is
            // not below the limit.
            qint64 shownAt = -100;
            const ImportResult result = importFiles(
                Pix(), found, folder, session_.LastRef + 1, [&](qsizetype done, qsizetype total) {
                    // A call with done equal to total is let through whatever the time, so the bar
                    // can reach its end. A skipped call does not look at wasCanceled(), so a
                    // Cancel takes effect at the next call that is let through.
                    if (sinceShown.elapsed() - shownAt < 100 && done < total)
                        return ImportProgress::Continue;
                    shownAt = sinceShown.elapsed();
                    progress.setMaximum(int(total));
                    progress.setValue(int(done));
                    return progress.wasCanceled() ? ImportProgress::Cancel : ImportProgress::Continue;
                });
            // The user sees a fixed message; the line made from the result goes to the log.
            if (result.stoppedByError()) {
                dialogs().notice(ImportErrorMessage);
                appendToLog(importStopLine(result));
            }
        }
    }
    // From here on the steps run whether or not anything was added.
    PageControl->setCurrentWidget(TabView);
    Lister->hide();
    EdCntClick();
    PixGridDblClick();
}

void TMainForm::SameBtnClick()
{
    {
        // The block ends this busy cursor before EdCntClick() sets its own for the counting.
        BusyCursor busy;
        tagRepeatedNames(Pix());
    }
    EdCntClick();
}

void TMainForm::AutoTagBtnClick()
{
    // Stopped first, so that no slideshow tick changes which record is current before it is
    // tagged.
    Stop1Click();
    // An empty list has no current record to tag.
    if (Pix().RecordCount() == 0)
        return;
    tagCurrentRecord(Pix());
}

// As "Tag", and clears the tag as "Rem" does; the counts are not refreshed.
void TMainForm::Untag1Click()
{
    Stop1Click();
    untagCurrentRecord(Pix());
}

void TMainForm::RemBtnClick()
{
    Stop1Click();
    {
        BusyCursor busy;
        clearTags(Pix());
    }
    EdCntClick();
}

void TMainForm::ClrBtnClick()
{
    Stop1Click();
    {
        BusyCursor busy;
        removeTaggedRecords(Pix());
    }
    EdCntClick();
}

void TMainForm::ClearBtnClick()
{
    Stop1Click();
    // Happens before the question, so the list is at its first record even when the answer is no.
    Pix().First();
    {
        BusyCursor busy;
        const FrozenControls frozen(Pix());
        if (dialogs().askYesNo(QStringLiteral("Empty the Grid ?")))
            removeListedRecords(Pix());
    }
    EdCntClick();
}

void TMainForm::Same1Click()
{
    const bool yes = dialogs().askYesNo(
        QStringLiteral("Automatically Tag duplicate files when Find is clicked ?\r\n\r\n"
                       "Yes : Slower search - instantly Tags Duplicate Files.\r\n\r\n"
                       "No  : Faster search - use if a large number of files is being added."));
    settings.SameStr = yes ? QStringLiteral("Yes") : QStringLiteral("No");
}

PictureFileDeleter TMainForm::ownFiles() const
{
    // Built anew on each call, from the database and settings file names as they are then.
    return PictureFileDeleter::forProgram(session_.database().fileName(), IniFileName, setup_.programFolder);
}

Disposal TMainForm::disposal() const { return isOn(settings.TrashStr) ? Disposal::Trash : Disposal::Delete; }

void TMainForm::reportUndeleted(const DeletionReport& report)
{
    // A report left empty, as after a question answered no, shows nothing. The disposal is passed
    // on so that the message can fit what was tried.
    if (!report.undeleted.empty())
        dialogs().error(undeletedFilesMessage(report.undeleted, disposal()));
}

void TMainForm::DeleteBtnClick()
{
    Dataset& pix = Pix();
    // With nothing listed there is nothing to name or delete.
    if (pix.RecordCount() == 0) {
        // The counts are refreshed even though nothing is deleted.
        EdCntClick();
        return;
    }
    // Taken before the question: a slideshow may move the current record meanwhile.
    const qint64 ref = pix.field(Field::Ref).AsInteger();
    const QString file = recordFile(pix);
    DeletionReport report;
    // On a no, report stays as it was constructed, and the two calls below still run.
    if (dialogs().askYesNo(deleteQuestion(disposal(), file)))
        report = deleteRecordAndFile(pix, ref, file, ownFiles(), disposal());
    EdCntClick();
    // Comes after the counts, so they are already up to date while the error box is open.
    reportUndeleted(report);
}

void TMainForm::DelTagBtnClick()
{
    Dataset& pix = Pix();
    DeletionReport report;
    // The count is tested first, so an empty list brings up no question.
    if (pix.RecordCount() > 0
        && dialogs().askYesNo(deleteTaggedQuestion(disposal()))) {
        // Set only once the question is answered, so it covers just the deleting.
        BusyCursor busy;
        report = deleteTaggedFiles(pix, ownFiles(), disposal());
    }
    EdCntClick();
    reportUndeleted(report);
}

void TMainForm::Delete1Click() { DeleteBtn->click(); }

void TMainForm::Trash1Click()
{
    // The setting leads and the check mark follows, whether the menu or code
    // clicked: a click from the menu has already turned the mark over.
    settings.TrashStr = isOn(settings.TrashStr) ? QStringLiteral("No") : QStringLiteral("Yes");
    // Starting from "No", a menu click has already checked the mark, the setting becomes "Yes" and
    // this call changes nothing. When code calls the slot directly the mark is still unchecked,
    // and this call checks it.
    Trash1->setChecked(isOn(settings.TrashStr));
}
