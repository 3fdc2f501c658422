// Deleting picture files together with their records, so that a file and its
// record always stay together or go together, even across a crash or a power
// cut. Inside one transaction that holds the catalogue's write lock, each
// file is first set aside in its own folder (".<name>.fotarium-deleting")
// and its row removed; the files are deleted for good only once the removal
// of their rows is committed. The pending-deletes journal beside the
// catalogue, written before any file is touched, lets the next start finish
// or undo what a stop cut short (settlePendingDeletes). A file bound for the
// desktop's trash is moved there in place of being set aside, and stays there:
// its place in the trash is reserved and noted in the journal before it moves.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace fotarium {

class Dataset;
class Database;
class PictureFileDeleter;

// What becomes of the files: deleted for good, or moved to the desktop's
// trash (never deleted, even when the trash refuses them).
enum class Disposal { Delete, Trash };

struct UndeletedFile {
    QString file;
    QString reason; // the system's reason, or why Fotarium refused
};

struct DeletionReport {
    int filesDeleted = 0; // or moved to the trash
    int recordsRemoved = 0;
    std::vector<UndeletedFile> undeleted; // each kept its record and its tag
};

// The steps of one command, in order, for tests that stop a command part-way
// as a crash would: by throwing from afterStep an exception that is not an
// Error. FileMoved comes after each file set aside or moved to the trash,
// Renamed after all of them. An Error thrown after Renamed acts as a commit
// that SQLite refused.
enum class DeleteStep { JournalWritten, FileMoved, Renamed, Committed, Unlinked };
using DeleteStepHook = std::function<void(DeleteStep)>;

// "Delete": deletes the file and the record whose Ref is ref (both taken
// before the question, whatever moved the current record since). A missing
// file: the record is removed all the same. Files the deleter refuses, and
// files that cannot be set aside, stay with their records and are reported.
// Throws Error when no listed record has that Ref, and SqliteError when the
// catalogue refuses the change; nothing is deleted then.
DeletionReport deleteRecordAndFile(Dataset& pix, qint64 ref, const QString& file, const PictureFileDeleter& deleter,
                                   Disposal disposal = Disposal::Delete, const DeleteStepHook& afterStep = {});

// "Del Tag": deletes the files of every listed record tagged exactly "y",
// with their records, in one transaction. Under its write lock each chosen
// record is read again from the catalogue: one that another program untagged,
// renamed or removed meanwhile keeps its file and is reported. A tagged record whose file is
// missing stays, still tagged; so does one whose file is also the file of a
// record that is not deleted with it (a folder listed twice, under another
// letter case or through a bind mount), which is reported.
DeletionReport deleteTaggedFiles(Dataset& pix, const PictureFileDeleter& deleter,
                                 Disposal disposal = Disposal::Delete, const DeleteStepHook& afterStep = {});

// What the start-up settling has to tell, both empty when there is nothing:
// the message for the box, which names about twenty files, and the same for
// the log, naming every one.
struct SettlingReport {
    QString shown;
    QString logged;
};

// At start, before anything is listed: finishes or undoes every delete that
// a stop cut short, holding the catalogue's write lock and the journal's
// lock all along. A file whose record is still there is put back (from the
// trash too); a file whose record is gone is deleted, or left in the trash.
// Where the file or the record changed meanwhile both are left as they are,
// and named. Only lines naming a place Fotarium sets files aside in, and no
// file the deleter refuses, are acted on; the others, and lines it cannot
// read, are named and kept aside with the journal.
SettlingReport settlePendingDeletes(Database& db, const PictureFileDeleter& deleter);

// The one message shown after a command that could not delete some files (or
// move them to the trash); empty when there are none.
QString undeletedFilesMessage(const std::vector<UndeletedFile>& undeleted, Disposal disposal = Disposal::Delete);

// The commands' questions: "Delete" names its file, "Del Tag" asks for all.
QString deleteQuestion(Disposal disposal, const QString& file);
QString deleteTaggedQuestion(Disposal disposal);

} // namespace fotarium
