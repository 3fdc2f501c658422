// Settling, at start, the deletes that a stop cut short.
#include "deleting/DeleteCommands.h"

#include "catalogue/Database.h"
#include "catalogue/Transaction.h"
#include "core/Error.h"
#include "deleting/DeleteJournal.h"
#include "deleting/DeleteSteps.h"
#include "deleting/PictureFileDeleter.h"
#include "deleting/Trash.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>

#include <unistd.h>

namespace fotarium {

namespace {

enum class Settled { Done, Conflict, Stuck };

// A line of an earlier Fotarium, whose trash did not tell where a file went:
// its place is its own path. Only what its own path and its record tell
// without a guess is settled; a file that is gone while its record stays is
// not looked for in the trash (several files there may come from that path),
// but named, and the line kept until the file is back or the record gone.
Settled settleUnplaced(RowState row, const PendingDelete& entry, QString& reason)
{
    const std::optional<FileId> there = fileAt(entry.path);
    if (row == RowState::There && there == FileId{entry.device, entry.inode})
        return Settled::Done; // stopped before it moved, or put back since
    if (row == RowState::Gone && !there)
        return Settled::Done; // its record went, the file is in the trash or emptied from it: nothing to do
    if (row == RowState::There && !there) {
        reason = QStringLiteral("an earlier version of Fotarium moved it to the trash without noting where, and its "
                                "record stays: restore it from the trash, or remove its record");
        return Settled::Stuck;
    }
    reason = QStringLiteral("the file or its record changed since");
    return Settled::Conflict;
}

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
    if (entry.toTrash && entry.temporary == entry.path)
        return settleUnplaced(row, entry, reason);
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

QString named(const PendingDelete& entry, const QString& reason)
{
    if (entry.toTrash && entry.temporary == entry.path)
        return QStringLiteral("%1: %2").arg(shown(entry.path), reason);
    return (entry.toTrash ? QStringLiteral("%1 (moved to the trash as %2): %3")
                          : QStringLiteral("%1 (set aside as %2): %3"))
        .arg(shown(entry.path), shown(entry.temporary), reason);
}

// What settling found, by kind, each kind under its own heading.
struct Findings {
    QStringList unsettled;  // deletes of ours that changed since, or are stuck
    QStringList notOurs;    // lines naming places Fotarium does not set files aside in
    QStringList unreadable; // lines that could not be read
    QStringList errors;     // the journal or the catalogue refused
};

SettlingReport reportOf(const Findings& found, const DeleteJournal& journal)
{
    const QString end = QStringLiteral("\r\n");
    const std::pair<QString, const QStringList*> parts[] = {
        {QStringLiteral("Fotarium stopped while it was deleting files. These could not be settled and are left "
                        "as they are; please look at both names (noted in %1):")
             .arg(journal.fileName()),
         &found.unsettled},
        {QStringLiteral("The pending-deletes journal %1 names files that Fotarium did not set aside where it "
                        "says; they are left alone, and the lines kept in %2 (or in the journal, where they can "
                        "be checked at a later start):")
             .arg(journal.fileName(), journal.unreadableFileName()),
         &found.notOurs},
        {QStringLiteral("The pending-deletes journal %1 holds lines it cannot read; they are kept in %2:")
             .arg(journal.fileName(), journal.unreadableFileName()),
         &found.unreadable},
    };
    QStringList shownParts = found.errors;
    QStringList loggedParts = found.errors;
    for (const auto& [heading, lines] : parts) {
        if (lines->isEmpty())
            continue;
        shownParts << heading + end + listedLines(*lines);
        loggedParts << heading + end + lines->join(end);
    }
    return {shownParts.join(end + end), loggedParts.join(end + end)};
}

} // namespace

SettlingReport settlePendingDeletes(Database& db, const PictureFileDeleter& deleter)
{
    const DeleteJournal journal(db.fileName());
    // Most starts find no journal: they need not wait for the write lock.
    if (!QFileInfo::exists(journal.fileName()) && !QFileInfo(journal.fileName()).isSymLink())
        return {};
    Findings found;
    const auto decide = [&](const PendingDelete& entry) {
        const LineCheck check = checkJournalLine(entry, deleter);
        if (check.trust != LineTrust::Ours) {
            found.notOurs << named(entry, check.reason);
            return check.trust == LineTrust::NotNow ? DeleteJournal::Fate::Keep : DeleteJournal::Fate::SetAside;
        }
        QString reason;
        Settled settled = Settled::Stuck;
        try {
            settled = settle(db, entry, reason);
        } catch (const Error& error) {
            reason = error.message();
        }
        if (settled != Settled::Done)
            found.unsettled << named(entry, reason);
        return settled == Settled::Stuck ? DeleteJournal::Fate::Keep : DeleteJournal::Fate::Drop;
    };
    try {
        // No command of another window may set files aside or commit while
        // their lines are settled here.
        Transaction transaction(db);
        found.unreadable = journal.settle(decide);
        transaction.commit();
    } catch (const Error& error) {
        found.errors << QStringLiteral("The deletes noted in %1 were not settled: %2").arg(journal.fileName(), error.message());
    }
    return reportOf(found, journal);
}

} // namespace fotarium
