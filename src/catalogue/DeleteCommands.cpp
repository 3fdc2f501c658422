#include "catalogue/DeleteCommands.h"

#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/DeleteJournal.h"
#include "catalogue/PictureFileDeleter.h"
#include "catalogue/RecordWalk.h"
#include "catalogue/SqliteError.h"
#include "catalogue/Statement.h"
#include "catalogue/Transaction.h"
#include "core/Error.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio> // renameat2
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace fotarium {

namespace {

QString shown(const QByteArray& path) { return QFile::decodeName(path); }

// A rename that never replaces what is already at the new name.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
#else
    return int(::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE));
#endif
}

// Where a file waits, hidden in its own folder, until its delete is committed.
QByteArray asideName(const PictureFileDeleter::Target& target)
{
    const QByteArray name = '.' + target.name + ".fotarium-deleting";
    return target.folder.endsWith('/') ? target.folder + name : target.folder + '/' + name;
}

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// The entry at path itself (a link as a link), or nothing.
std::optional<FileId> fileAt(const QByteArray& path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

enum class RowState { There, Gone, Changed };

// Whether the catalogue still holds exactly the one row with this Ref, naming
// this file.
RowState rowState(Database& db, qint64 ref, const QString& file)
{
    Statement& query = db.cached(QStringLiteral("SELECT Path, Name FROM MyPics WHERE Ref = ?1"));
    StatementReset resetAfter(query);
    query.bind(1, ref);
    if (!query.step())
        return RowState::Gone;
    const QString named = query.textAt(0) + query.textAt(1);
    if (query.step() || named != file)
        return RowState::Changed;
    return RowState::There;
}

void removeRow(Database& db, qint64 ref)
{
    // Checked under the write lock just before: exactly this row goes.
    Statement& remove = db.cached(QStringLiteral("DELETE FROM MyPics WHERE Ref = ?1"));
    remove.bind(1, ref);
    if (remove.run() != 1)
        throw Error(QStringLiteral("The record with Ref %1 changed in the catalogue %2 while it was deleted.")
                        .arg(ref)
                        .arg(db.fileName()));
}

struct Candidate {
    qint64 ref;
    QString file;
};

struct Planned {
    Candidate record;
    QByteArray file;     // its folder resolved
    PendingDelete entry; // its journal line
    bool setAside = false;
};

enum class MissingFile { RemoveRecord, KeepRecord };

// Files of records that are not deleted with the candidates, and that are the
// same directory entry as a candidate's: the same device and inode under the
// same name (letter case aside). Only such a name can reach the same entry
// through another path; a hard link under another name keeps its file when
// the candidate's name goes.
QSet<qint64> sharedWithOtherRecords(Database& db, const std::vector<Planned>& planned)
{
    QSet<QString> names;
    QSet<qint64> refs;
    for (const Planned& p : planned) {
        names.insert(QFile::decodeName(p.file.mid(p.file.lastIndexOf('/') + 1)).toCaseFolded());
        refs.insert(p.record.ref);
    }
    QSet<qint64> shared;
    Statement& query = db.cached(QStringLiteral("SELECT Ref, Path, Name FROM MyPics"));
    StatementReset resetAfter(query);
    while (query.step()) {
        const QString name = query.textAt(2);
        if (refs.contains(query.int64At(0)) || !names.contains(name.toCaseFolded()))
            continue;
        const QString file = query.textAt(1) + name;
        if (file.contains(QChar(0)))
            continue;
        const std::optional<FileId> id = fileAt(QFile::encodeName(file));
        if (!id)
            continue;
        for (const Planned& p : planned) {
            if (FileId{p.entry.device, p.entry.inode} == *id)
                shared.insert(p.record.ref);
        }
    }
    return shared;
}

class DeleteRun {
public:
    DeleteRun(Dataset& pix, const PictureFileDeleter& deleter, const DeleteStepHook& afterStep)
        : pix_(pix), db_(pix.database()), deleter_(deleter), afterStep_(afterStep), journal_(db_.fileName())
    {
    }

    DeletionReport run(const std::vector<Candidate>& candidates, MissingFile missing, bool keepShared)
    {
        try {
            Transaction transaction(db_, Transaction::Durability::Full);
            plan(candidates, missing);
            if (keepShared)
                keepSharedFiles();
            if (!planned_.empty()) {
                journal_.add(entries());
                step(DeleteStep::JournalWritten);
            }
            for (const qint64 ref : rowsOnly_) {
                removeRow(db_, ref);
                removed_.push_back(ref);
            }
            for (Planned& p : planned_)
                setAside(p);
            step(DeleteStep::Renamed);
            transaction.commit();
        } catch (const Error& error) {
            // Nothing of this command may stay done: the files come back,
            // and their rows with the rollback.
            QStringList message{QStringLiteral("Nothing was deleted: %1").arg(error.message())};
            message << putBack() << undeletedFilesMessage(report_.undeleted);
            message.removeAll(QString());
            rethrowAs(error, message.join(QStringLiteral("\r\n\r\n")));
        }
        step(DeleteStep::Committed);
        finish();
        return report_;
    }

private:
    void step(DeleteStep done) const
    {
        if (afterStep_)
            afterStep_(done);
    }

    void refuse(const Candidate& record, const QString& reason) { report_.undeleted.push_back({record.file, reason}); }

    void plan(const std::vector<Candidate>& candidates, MissingFile missing)
    {
        for (const Candidate& record : candidates) {
            const PictureFileDeleter::Target target = deleter_.examine(record.file);
            if (target.outcome == PictureFileDeleter::Outcome::Refused) {
                refuse(record, target.reason);
                continue;
            }
            if (target.outcome == PictureFileDeleter::Outcome::Missing && missing == MissingFile::KeepRecord)
                continue;
            if (rowState(db_, record.ref, record.file) != RowState::There) {
                refuse(record, QStringLiteral("Its record changed in the catalogue meanwhile"));
                continue;
            }
            if (target.outcome == PictureFileDeleter::Outcome::Missing)
                rowsOnly_.push_back(record.ref);
            else
                planned_.push_back({record, target.path(),
                                    {record.ref, QFile::encodeName(record.file), asideName(target), target.device,
                                     target.inode}});
        }
    }

    void keepSharedFiles()
    {
        if (planned_.empty())
            return;
        const QSet<qint64> shared = sharedWithOtherRecords(db_, planned_);
        std::erase_if(planned_, [&](const Planned& p) {
            if (!shared.contains(p.record.ref))
                return false;
            refuse(p.record, QStringLiteral("It is also the file of a record that stays"));
            return true;
        });
    }

    std::vector<PendingDelete> entries() const
    {
        std::vector<PendingDelete> all;
        for (const Planned& p : planned_)
            all.push_back(p.entry);
        return all;
    }

    // Sets the file aside and removes its row. A file that cannot be set
    // aside keeps its row; a file that went already with an earlier one (the
    // same entry reached under another path) only loses its row.
    void setAside(Planned& p)
    {
        const std::optional<FileId> now = fileAt(p.file);
        const bool wentWithAnother = !now && std::any_of(planned_.begin(), planned_.end(), [&](const Planned& other) {
            return other.setAside && FileId{other.entry.device, other.entry.inode} == FileId{p.entry.device, p.entry.inode};
        });
        if (!wentWithAnother) {
            if (renameNoReplace(p.file, p.entry.temporary) != 0) {
                refuse(p.record, systemReason(errno));
                return;
            }
            p.setAside = true;
        }
        removeRow(db_, p.record.ref);
        removed_.push_back(p.record.ref);
    }

    // Returns the message for files that could not be put back; their
    // journal lines stay, so that the next start puts them back.
    QString putBack()
    {
        QStringList stuck;
        std::vector<PendingDelete> settled;
        for (Planned& p : planned_) {
            if (p.setAside && renameNoReplace(p.entry.temporary, p.file) != 0) {
                const QString reason = systemReason(errno);
                stuck << QStringLiteral("%1 is at %2 until Fotarium next starts (%3)")
                             .arg(p.record.file, shown(p.entry.temporary), reason);
                continue;
            }
            settled.push_back(p.entry);
        }
        removed_.clear();
        if (planned_.empty())
            return {};
        try {
            journal_.remove(settled);
        } catch (const Error& error) {
            stuck << error.message();
        }
        return stuck.join(QStringLiteral("\r\n"));
    }

    void finish()
    {
        pix_.forgetRecords(removed_);
        report_.recordsRemoved = int(removed_.size());
        std::vector<PendingDelete> done;
        for (const Planned& p : planned_) {
            if (!p.setAside) {
                done.push_back(p.entry); // no file of ours is aside
                continue;
            }
            // A file that cannot be deleted now stays aside, in the journal,
            // and the next start deletes it.
            if (::unlink(p.entry.temporary.constData()) == 0 || errno == ENOENT) {
                done.push_back(p.entry);
                ++report_.filesDeleted;
            }
        }
        step(DeleteStep::Unlinked);
        if (!planned_.empty())
            journal_.remove(done);
    }

    Dataset& pix_;
    Database& db_;
    const PictureFileDeleter& deleter_;
    const DeleteStepHook& afterStep_;
    DeleteJournal journal_;
    DeletionReport report_;
    std::vector<Planned> planned_;
    std::vector<qint64> rowsOnly_;
    std::vector<qint64> removed_;
};

} // namespace

DeletionReport deleteRecordAndFile(Dataset& pix, qint64 ref, const QString& file, const PictureFileDeleter& deleter,
                                   const DeleteStepHook& afterStep)
{
    if (!pix.Locate(ref))
        throw Error(QStringLiteral("%1 is no longer listed; nothing was deleted.").arg(file));
    return DeleteRun(pix, deleter, afterStep).run({{ref, file}}, MissingFile::RemoveRecord, false);
}

DeletionReport deleteTaggedFiles(Dataset& pix, const PictureFileDeleter& deleter, const DeleteStepHook& afterStep)
{
    FrozenControls frozen(pix);
    pix.First(); // finishes a pending change before the transaction begins
    std::vector<Candidate> candidates;
    for (const ChosenRecord& chosen : chooseRecords(pix, [&](int row) { return isTagged(pix, row); })) {
        pix.moveTo(chosen.row);
        candidates.push_back({chosen.ref, recordFile(pix)});
    }
    if (candidates.empty())
        return {};
    return DeleteRun(pix, deleter, afterStep).run(candidates, MissingFile::KeepRecord, true);
}

namespace {

// The file's own place: the folder it was set aside in, and its name.
QByteArray besideAside(const PendingDelete& entry)
{
    return entry.temporary.left(entry.temporary.lastIndexOf('/') + 1) + entry.path.mid(entry.path.lastIndexOf('/') + 1);
}

enum class Settled { Done, Conflict, Stuck };

// Finishes or undoes one delete that a stop cut short; see settlePendingDeletes.
Settled settle(Database& db, const PendingDelete& entry, QString& reason)
{
    const RowState row = rowState(db, entry.ref, QFile::decodeName(entry.path));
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
                told << QStringLiteral("%1 (set aside as %2): %3")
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
        // A NUL would end the text in the box: it is shown where it stands.
        message += QStringLiteral("\r\n%1 (%2)").arg(QString(undeleted[i].file).replace(QChar(0), QStringLiteral("\\0")),
                                                     undeleted[i].reason);
    if (undeleted.size() > shown)
        message += QStringLiteral("\r\n... and %1 more.").arg(undeleted.size() - shown);
    return message;
}

} // namespace fotarium
