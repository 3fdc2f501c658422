#include "catalogue/DeleteCommands.h"

#include "catalogue/Dataset.h"
#include "catalogue/PictureFileDeleter.h"
#include "catalogue/RecordWalk.h"
#include "core/Error.h"

#include <algorithm>

namespace fotarium {

namespace {

// Deletes the current record's file, then the record. A refusal is added to
// the report; a record that cannot be removed once its file is gone throws,
// naming that file and the ones refused before it.
void deleteFileThenRecord(Dataset& pix, const QString& file, const PictureFileDeleter& deleter,
                          bool removeWhenMissing, DeletionReport& report)
{
    const PictureFileDeleter::Result result = deleter.remove(file);
    if (result.outcome == PictureFileDeleter::Outcome::Refused) {
        report.undeleted.push_back({file, result.reason});
        return;
    }
    const bool deleted = result.outcome == PictureFileDeleter::Outcome::Deleted;
    if (!deleted && !removeWhenMissing)
        return;
    report.filesDeleted += deleted ? 1 : 0;
    try {
        pix.Delete();
    } catch (const Error& error) {
        QString message = deleted
            ? QStringLiteral("%1 was deleted, but the catalogue still lists it: its record could not be removed (%2).")
            : QStringLiteral("The record of %1 could not be removed (%2).");
        message = message.arg(file, error.message());
        const QString refused = undeletedFilesMessage(report.undeleted);
        if (!refused.isEmpty())
            message += QStringLiteral("\r\n\r\n") + refused;
        rethrowAs(error, message);
    }
    ++report.recordsRemoved;
}

} // namespace

DeletionReport deleteRecordAndFile(Dataset& pix, qint64 ref, const QString& file, const QStringList& protectedFiles)
{
    if (!pix.Locate(ref))
        throw Error(QStringLiteral("%1 is no longer listed; nothing was deleted.").arg(file));
    DeletionReport report;
    deleteFileThenRecord(pix, file, PictureFileDeleter(protectedFiles), true, report);
    return report;
}

DeletionReport deleteTaggedFiles(Dataset& pix, const QStringList& protectedFiles)
{
    const PictureFileDeleter deleter(protectedFiles);
    DeletionReport report;
    FrozenControls frozen(pix);
    const std::vector<ChosenRecord> chosen = chooseRecords(pix, [&](int row) { return isTagged(pix, row); });
    forEachRecord(pix, chosen, [&] { deleteFileThenRecord(pix, recordFile(pix), deleter, false, report); });
    return report;
}

QString undeletedFilesMessage(const std::vector<UndeletedFile>& undeleted)
{
    if (undeleted.empty())
        return {};
    // A box taller than the screen helps no one: the first files name the
    // trouble, the count tells the rest.
    constexpr size_t shown = 20;
    QString message = undeleted.size() == 1
        ? QStringLiteral("This file could not be deleted; it stays in the catalogue:")
        : QStringLiteral("These files could not be deleted; they stay in the catalogue:");
    for (size_t i = 0; i < std::min(shown, undeleted.size()); ++i)
        message += QStringLiteral("\r\n%1 (%2)").arg(undeleted[i].file, undeleted[i].reason);
    if (undeleted.size() > shown)
        message += QStringLiteral("\r\n... and %1 more.").arg(undeleted.size() - shown);
    return message;
}

} // namespace fotarium
