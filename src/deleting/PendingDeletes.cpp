// Settling, at start, the deletes that a stop cut short.
#include "deleting/DeleteCommands.h"

#include "catalogue/Database.h"
#include "core/Error.h"
#include "deleting/DeleteJournal.h"
#include "deleting/DeleteSteps.h"
#include "deleting/Trash.h"

#include <QFile>
#include <QStringList>

#include <cerrno>

#include <unistd.h>

namespace fotarium {

namespace {

enum class Settled { Done, Conflict, Stuck };

// A file bound for the trash, whose place there was noted before it moved:
// put back while its record is there, left in the trash once the record is
// gone.
Settled settleTrashed(RowState row, const PendingDelete& entry, QString& reason)
{
    const FileId ours{entry.device, entry.inode};
    const std::optional<TrashPlace> place = TrashPlace::ofFile(entry.temporary);
    const bool atItsPlace = fileAt(entry.path) == ours;
    const std::optional<FileId> inTrash = place ? fileAt(entry.temporary) : std::nullopt;
    const bool oursInTrash = inTrash && *inTrash == ours;
    if (row == RowState::There && atItsPlace && !inTrash) {
        // Stopped before the move, or already back: the place goes.
        if (place)
            releaseTrashPlace(*place);
        return Settled::Done;
    }
    if (row == RowState::There && oursInTrash) {
        if (takeBackFromTrash(*place, entry.path) == 0)
            return Settled::Done;
        reason = systemReason(errno);
        return Settled::Conflict;
    }
    if (row == RowState::Gone && place && !atItsPlace && (oursInTrash || !inTrash))
        return Settled::Done; // in the trash for good, or emptied from it since
    reason = QStringLiteral("the file or its record changed since");
    return Settled::Conflict;
}

// Finishes or undoes one delete that a stop cut short; see settlePendingDeletes.
Settled settle(Database& db, const PendingDelete& entry, QString& reason)
{
    const RowState row = rowState(db, entry.ref, QFile::decodeName(entry.path));
    if (entry.toTrash)
        return settleTrashed(row, entry, reason);
    const std::optional<FileId> aside = fileAt(entry.temporary);
    const bool oursAside = aside && *aside == FileId{entry.device, entry.inode};
    if (row == RowState::There && oursAside) {
        if (renameNoReplace(entry.temporary, besideAside(entry)) == 0)
            return Settled::Done;
        reason = systemReason(errno);
        return Settled::Conflict;
    }
    if (row == RowState::There && !aside && fileAt(besideAside(entry)) == FileId{entry.device, entry.inode})
        return Settled::Done; // stopped before the file was set aside
    if (row == RowState::Gone && oursAside) {
        if (::unlink(entry.temporary.constData()) == 0)
            return Settled::Done;
        reason = systemReason(errno);
        return Settled::Stuck;
    }
    if (row == RowState::Gone && !aside && !fileAt(besideAside(entry)))
        return Settled::Done; // stopped after the delete
    reason = QStringLiteral("the file or its record changed since");
    return Settled::Conflict;
}

} // namespace

QString settlePendingDeletes(Database& db)
{
    const DeleteJournal journal(db.fileName());
    QStringList told;
    try {
        std::vector<PendingDelete> done;
        for (const PendingDelete& entry : journal.read()) {
            QString reason;
            const Settled settled = settle(db, entry, reason);
            if (settled != Settled::Stuck)
                done.push_back(entry);
            if (settled != Settled::Done)
                told << (entry.toTrash ? QStringLiteral("%1 (moved to the trash as %2): %3")
                                       : QStringLiteral("%1 (set aside as %2): %3"))
                            .arg(QFile::decodeName(entry.path), shown(entry.temporary), reason);
        }
        if (!done.empty())
            journal.remove(done);
    } catch (const Error& error) {
        told << error.message();
    }
    if (told.isEmpty())
        return {};
    return QStringLiteral("Fotarium stopped while it was deleting files. These could not be settled and are left "
                          "as they are; please look at both names:\r\n")
        + told.join(QStringLiteral("\r\n"));
}

} // namespace fotarium
