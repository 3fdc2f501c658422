#include "deleting/DeleteCommands.h"

#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/RecordWalk.h"
#include "catalogue/SqliteError.h"
#include "catalogue/Statement.h"
#include "catalogue/Transaction.h"
#include "core/Error.h"
#include "core/FileIdentity.h"
#include "deleting/DeleteJournal.h"
#include "deleting/DeleteSteps.h"
#include "deleting/PictureFileDeleter.h"
#include "deleting/Trash.h"

#include <QFile>
#include <QMultiHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <climits>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {

namespace {

// The rows of the files that went, in one statement. Each was checked under
// the write lock before: exactly these rows go, or the command is undone.
void removeRows(Database& db, const std::vector<qint64>& refs)
{
    if (refs.empty())
        return;
    Statement& remove = db.cached(QStringLiteral("DELETE FROM MyPics WHERE Ref IN (SELECT value FROM json_each(?1))"));
    remove.bind(1, refList(refs));
    if (remove.run() != int(refs.size()))
        throw Error(QStringLiteral("Records changed in the catalogue %1 while they were deleted.").arg(db.fileName()));
}

struct Candidate {
    qint64 ref;
    QString file;
};

struct Planned {
    Candidate record;
    QByteArray file;     // its folder resolved
    PendingDelete entry; // its journal line
    FileIdentity seen;   // the file as it was examined
    QByteArray aside;    // where it waits once set aside: in its folder, or in the trash
    std::optional<TrashPlace> place; // reserved in the trash, its ".trashinfo" written
    bool setAside = false;
    bool strangerAside = false; // another file, caught at the aside name, that could not go back
};

enum class MissingFile { RemoveRecord, KeepRecord };

FileIdentity seenAs(const PictureFileDeleter::Target& target)
{
    return {quint64(target.device), quint64(target.inode), target.size, target.modifiedNs, 0};
}

// Calls seen with each link that the link at path leads through, one after
// the other, as the system follows them (relative ones from the folder of
// the link), up to the system's own limit; the file at the end is not one.
template <typename Seen>
void followLinks(QByteArray path, Seen seen)
{
    char target[PATH_MAX];
    for (int hop = 0; hop < 40; ++hop) {
        const ssize_t size = ::readlink(path.constData(), target, sizeof target);
        if (size <= 0 || size == ssize_t(sizeof target))
            return;
        const QByteArrayView to(target, size);
        if (to.startsWith('/'))
            path = to.toByteArray();
        else
            path = path.left(path.lastIndexOf('/') + 1).append(to);
        struct stat info;
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return;
        seen(info, QByteArrayView(path).sliced(path.lastIndexOf('/') + 1));
    }
}

// Records that are not deleted with the candidates and that reach a
// candidate's file: through a symbolic link (or a chain of them, whose every
// link it reaches too: a candidate may be one), or as the same entry under the
// same name (letter case aside) in a folder reached another way (a folder
// link, a bind mount, another mount that shows the same file). A hard link
// under another name keeps its file when the candidate's name goes. It costs
// one lstat() of each record's file that stays; for a link, one stat() more and
// a readlink() and an lstat() a link on the way.
QSet<qint64> sharedWithOtherRecords(Database& db, const std::vector<Planned>& planned)
{
    QMultiHash<quint64, const Planned*> byInode;
    QSet<qint64> refs;
    for (const Planned& p : planned) {
        byInode.insert(p.seen.inode, &p);
        refs.insert(p.record.ref);
    }
    QSet<qint64> shared;
    const auto reach = [&](const FileIdentity& found, QByteArrayView name, bool anyName) {
        for (auto it = byInode.constFind(found.inode); it != byInode.cend() && it.key() == found.inode; ++it) {
            const Planned& p = **it;
            if (p.seen.isSameFileAs(found)
                && (anyName
                    || QFile::decodeName(p.file.mid(p.file.lastIndexOf('/') + 1)).toCaseFolded()
                        == QString::fromUtf8(name).toCaseFolded()))
                shared.insert(p.record.ref);
        }
    };
    Statement& query = db.cached(QStringLiteral("SELECT Ref, Path, Name FROM MyPics"));
    StatementReset resetAfter(query);
    // The catalogue's texts are UTF-8, as the file system's names are here;
    // one buffer serves every row.
    QByteArray file;
    while (query.step()) {
        if (refs.contains(query.int64At(0)))
            continue;
        const QByteArrayView name = query.bytesAt(2);
        file.truncate(0);
        file.append(query.bytesAt(1));
        file.append(name);
        if (!file.startsWith('/') || file.contains('\0'))
            continue;
        struct stat info;
        if (::lstat(file.constData(), &info) != 0)
            continue;
        reach(identityOf(info), name, false);
        if (S_ISLNK(info.st_mode)) {
            followLinks(file, [&](const struct stat& link, QByteArrayView linkName) {
                reach(identityOf(link), linkName, false);
            });
            if (::stat(file.constData(), &info) == 0)
                reach(identityOf(info), name, true);
        }
    }
    return shared;
}

class DeleteRun {
public:
    DeleteRun(Dataset& pix, const PictureFileDeleter& deleter, Disposal disposal, const DeleteStepHook& afterStep)
        : pix_(pix), db_(pix.database()), deleter_(deleter), disposal_(disposal), afterStep_(afterStep),
          journal_(db_.fileName())
    {
    }

    // requiredTag: what each row's Tag must still be under the write lock
    // (null: anything).
    DeletionReport run(const std::vector<Candidate>& candidates, MissingFile missing, bool keepShared,
                       const QString& requiredTag = {})
    {
        std::optional<Transaction> transaction;
        try {
            transaction.emplace(db_, Transaction::Durability::Full);
            plan(candidates, missing, requiredTag);
            if (keepShared)
                keepSharedFiles();
            if (disposal_ == Disposal::Trash)
                reserveTrashPlaces();
            if (!planned_.empty()) {
                journal_.add(entries());
                step(DeleteStep::JournalWritten);
            }
            removed_ = rowsOnly_;
            for (Planned& p : planned_)
                setAside(p);
            removeRows(db_, removed_);
            // The renames reach the disk before the commit that counts on them.
            flushFoldersOf(movedPaths());
            step(DeleteStep::Renamed);
            transaction->commit();
        } catch (const Error& error) {
            // Nothing of this command may stay done: the files come back
            // while the write lock is held still, so that no other window
            // settles their lines meanwhile, then their rows with the rollback.
            QStringList message{refusal(error)};
            message << putBack() << undeletedFilesMessage(report_.undeleted, disposal_);
            transaction.reset();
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

    // The first words of the message when the command was undone: a catalogue
    // that is locked or read-only is named, in the user's words.
    QString refusal(const Error& error) const
    {
        const bool toTrash = disposal_ == Disposal::Trash;
        const QString nothing = toTrash ? QStringLiteral("nothing was moved to the trash")
                                        : QStringLiteral("nothing was deleted");
        const auto* sqlite = dynamic_cast<const SqliteError*>(&error);
        const int code = sqlite ? sqlite->code() & 0xff : SQLITE_OK;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return QStringLiteral("The catalogue %1 is in use by another program; %2.").arg(db_.fileName(), nothing);
        if (code == SQLITE_READONLY)
            return QStringLiteral("The catalogue %1 is read-only; %2.").arg(db_.fileName(), nothing);
        return (toTrash ? QStringLiteral("Nothing was moved to the trash: %1") : QStringLiteral("Nothing was deleted: %1"))
            .arg(error.message());
    }

    void plan(const std::vector<Candidate>& candidates, MissingFile missing, const QString& requiredTag)
    {
        std::vector<PictureFileDeleter::Target> targets;
        std::vector<RowQuestion> rows;
        for (const Candidate& record : candidates) {
            PictureFileDeleter::Target target = deleter_.examine(record.file, folders_);
            if (target.outcome == PictureFileDeleter::Outcome::Refused) {
                refuse(record, target.reason);
                continue;
            }
            if (target.outcome == PictureFileDeleter::Outcome::Missing && missing == MissingFile::KeepRecord)
                continue;
            targets.push_back(std::move(target));
            rows.push_back({record.ref, record.file});
        }
        // Another program may have changed the rows since the list was read.
        const std::vector<RowState> states = rowStates(db_, rows, requiredTag);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Candidate record{rows[i].ref, rows[i].file};
            const PictureFileDeleter::Target& target = targets[i];
            if (states[i] != RowState::There)
                refuse(record, QStringLiteral("Its record changed in the catalogue meanwhile"));
            else if (target.outcome == PictureFileDeleter::Outcome::Missing)
                rowsOnly_.push_back(record.ref);
            else
                planned_.push_back({record, target.path(), journalLine(record, target), seenAs(target), {}, {}});
        }
    }

    // A file bound for the trash gets its place there once one is reserved.
    PendingDelete journalLine(const Candidate& record, const PictureFileDeleter::Target& target) const
    {
        const QByteArray path = QFile::encodeName(record.file);
        const bool toTrash = disposal_ == Disposal::Trash;
        return {record.ref, path, toTrash ? QByteArray() : asideName(target), target.device, target.inode, toTrash};
    }

    // Each file's place in the trash is known, and written down there, before
    // the journal notes it and before anything moves: a stop at any moment
    // leaves every moved file where its journal line says. A file whose disk
    // has no trash, or whose trash cannot be written, stays with its record.
    void reserveTrashPlaces()
    {
        std::erase_if(planned_, [&](Planned& p) {
            try {
                p.place = trash_.reserve(p.file);
            } catch (const Error& error) {
                refuse(p.record, error.message());
                return true;
            }
            p.entry.temporary = p.place->file();
            return false;
        });
        trash_.flush();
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

    // The places files left and went to: the folders a power cut could undo.
    std::vector<QByteArray> movedPaths() const
    {
        std::vector<QByteArray> paths;
        for (const Planned& p : planned_) {
            if (p.setAside) {
                paths.push_back(p.file);
                paths.push_back(p.aside);
            }
        }
        return paths;
    }

    std::vector<PendingDelete> entries() const
    {
        std::vector<PendingDelete> all;
        for (const Planned& p : planned_)
            all.push_back(p.entry);
        return all;
    }

    // Sets the file aside; its row goes with the others. A file that cannot be set
    // aside keeps its row; a file that went already with an earlier one (the
    // same entry reached under another path) only loses its row.
    void setAside(Planned& p)
    {
        if (!moveAway(p)) {
            const int error = errno;
            releasePlace(p);
            if (error == ENOENT && wentWithAnother(p))
                removed_.push_back(p.record.ref);
            else
                refuse(p.record, systemReason(error));
            return;
        }
        if (fileAt(p.aside) != FileId{p.entry.device, p.entry.inode}) {
            // Another file took this one's place after it was examined:
            // it goes back untouched, or its journal line stays and the
            // next start names it.
            p.strangerAside = moveBack(p) != 0;
            refuse(p.record, QStringLiteral("The file changed while it was being deleted"));
            return;
        }
        p.setAside = true;
        step(DeleteStep::FileMoved);
        removed_.push_back(p.record.ref);
    }

    // Whether the file is gone because it was the entry of an earlier one,
    // reached under another path, that was set aside already.
    bool wentWithAnother(const Planned& p) const
    {
        return !fileAt(p.file) && std::any_of(planned_.begin(), planned_.end(), [&](const Planned& other) {
            return other.setAside && FileId{other.entry.device, other.entry.inode} == FileId{p.entry.device, p.entry.inode};
        });
    }

    // Returns false with errno set.
    bool moveAway(Planned& p)
    {
        p.aside = p.entry.temporary;
        return (p.place ? moveIntoTrash(p.file, *p.place) : renameNoReplace(p.file, p.aside)) == 0;
    }

    // Returns 0 or -1 with errno set.
    int moveBack(Planned& p)
    {
        if (!p.place)
            return renameNoReplace(p.aside, p.file);
        if (takeBackFromTrash(*p.place, p.file) != 0)
            return -1;
        p.place.reset(); // its ".trashinfo" went with it
        return 0;
    }

    // The ".trashinfo" of a place that no file took.
    void releasePlace(Planned& p)
    {
        if (p.place)
            releaseTrashPlace(*p.place);
        p.place.reset();
    }

    // Returns the message for files that could not be put back; their
    // journal lines stay, so that the next start puts them back.
    QString putBack()
    {
        QStringList stuck;
        std::vector<PendingDelete> settled;
        for (Planned& p : planned_) {
            if (!p.setAside && !p.strangerAside)
                releasePlace(p);
            if (p.setAside && moveBack(p) != 0) {
                const QString reason = systemReason(errno);
                stuck << QStringLiteral("%1 is at %2 until Fotarium next starts (%3)")
                             .arg(p.record.file, shown(p.aside), reason);
                continue;
            }
            if (!p.strangerAside)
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
                if (!p.strangerAside)
                    done.push_back(p.entry); // no file is aside
                continue;
            }
            // A file that cannot be deleted now stays aside, in the journal,
            // and the next start deletes it. The trash keeps what it holds.
            if (disposal_ == Disposal::Trash || ::unlink(p.aside.constData()) == 0 || errno == ENOENT) {
                done.push_back(p.entry);
                ++report_.filesDeleted;
            }
        }
        step(DeleteStep::Unlinked);
        if (planned_.empty())
            return;
        // Lines go only once their files are gone for good; otherwise they
        // stay, and the next start finds nothing left to do for them.
        try {
            flushFoldersOf(movedPaths());
        } catch (const Error&) {
            return;
        }
        journal_.remove(done);
    }

    Dataset& pix_;
    Database& db_;
    const PictureFileDeleter& deleter_;
    PictureFileDeleter::OpenFolders folders_;
    Disposal disposal_;
    const DeleteStepHook& afterStep_;
    DeleteJournal journal_;
    Trash trash_;
    DeletionReport report_;
    std::vector<Planned> planned_;
    std::vector<qint64> rowsOnly_;
    std::vector<qint64> removed_;
};

} // namespace

DeletionReport deleteRecordAndFile(Dataset& pix, qint64 ref, const QString& file, const PictureFileDeleter& deleter,
                                   Disposal disposal, const DeleteStepHook& afterStep)
{
    if (!pix.Locate(ref))
        throw Error(QStringLiteral("%1 is no longer listed; nothing was deleted.").arg(file));
    return DeleteRun(pix, deleter, disposal, afterStep).run({{ref, file}}, MissingFile::RemoveRecord, false);
}

DeletionReport deleteTaggedFiles(Dataset& pix, const PictureFileDeleter& deleter, Disposal disposal,
                                 const DeleteStepHook& afterStep)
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
    return DeleteRun(pix, deleter, disposal, afterStep).run(candidates, MissingFile::KeepRecord, true, TagMark);
}

QString undeletedFilesMessage(const std::vector<UndeletedFile>& undeleted, Disposal disposal)
{
    if (undeleted.empty())
        return {};
    const QString notDone =
        disposal == Disposal::Trash ? QStringLiteral("moved to the trash") : QStringLiteral("deleted");
    QString message = undeleted.size() == 1
        ? QStringLiteral("This file could not be %1; it stays in the catalogue:").arg(notDone)
        : QStringLiteral("These files could not be %1; they stay in the catalogue:").arg(notDone);
    for (const UndeletedFile& file : undeleted)
        // A NUL would end the text in the box: it is shown where it stands.
        message += QStringLiteral("\r\n%1 (%2)").arg(QString(file.file).replace(QChar(0), QStringLiteral("\\0")),
                                                     file.reason);
    return cutForBox(message);
}

QString deleteQuestion(Disposal disposal, const QString& file)
{
    // Both literals end with two spaces, as the first always has.
    return (disposal == Disposal::Trash ? QStringLiteral("Move to Trash  ") : QStringLiteral("PERMENANTLY Delete  "))
        + file + QStringLiteral(" ?");
}

QString deleteTaggedQuestion(Disposal disposal)
{
    return disposal == Disposal::Trash ? QStringLiteral("Move ALL Tagged Files to Trash ?")
                                       : QStringLiteral("PERMENANTLY Delete ALL Tagged Files ?");
}

} // namespace fotarium
