// The steps that deleting a file and settling an interrupted delete share:
// setting a file aside in its own folder, recognising it there by device and
// inode, and asking the catalogue whether its record is still there.
#pragma once

#include "deleting/PictureFileDeleter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>
#include <sys/types.h>

namespace fotarium {

class Database;
struct PendingDelete;

// A path as the user reads it.
QString shown(const QByteArray& path);

// A rename that never replaces what is already at the new name; returns 0 or
// -1 with errno set, as rename() does. Where the file system refuses such a
// rename (FUSE, network and older file systems), the file gets its new name
// as a hard link and loses the old one; where hard links are refused too, it
// is renamed once nothing is at the new name, and checked there afterwards.
int renameNoReplace(const QByteArray& from, const QByteArray& to);

// The system calls behind renameNoReplace, so that tests can refuse them as
// such file systems do. Each returns 0 or -1 with errno set.
struct RenameCalls {
    int (*renameNoReplace)(const char* from, const char* to);
    int (*link)(const char* from, const char* to);
};
RenameCalls& renameCalls();

// Where a file waits, hidden in its own folder, until its delete is
// committed: ".<name>.fotarium-deleting", or, for a name too long for that,
// ".fotarium-deleting-" and 16 random hexadecimal digits.
QByteArray asideName(const PictureFileDeleter::Target& target);
// The other way round: the file's own place beside where it waits.
QByteArray besideAside(const PendingDelete& entry);

// Flushes to the disk the folder of each path, once per folder, so that the
// renames and removals in them survive a power cut. Throws Error naming the
// folder when one cannot be flushed.
void flushFoldersOf(const std::vector<QByteArray>& paths);

// Whether settling may act on a journal line that anyone could have written:
// its temporary must be a set-aside name of ours in the folder of its path,
// or a place in a trash whose ".trashinfo" is there, and neither name may be
// a file the deleter refuses. A line that cannot be checked now (its folder
// is not there: a disk not mounted) may be checked at a later start.
enum class LineTrust { Ours, NotNow, Never };
struct LineCheck {
    LineTrust trust = LineTrust::Ours;
    QString reason; // why not, for the message
};
LineCheck checkJournalLine(const PendingDelete& entry, const PictureFileDeleter& deleter);

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// The entry at path itself (a link as a link), or nothing.
std::optional<FileId> fileAt(const QByteArray& path);

enum class RowState {
    There,   // exactly one row with the Ref, naming the file (with the tag asked for)
    Gone,    // no row with the Ref
    Changed, // several rows, or one naming another file or without the tag asked for
};
// Read from the catalogue, never from a list in memory. A null tag asks
// nothing of the row's Tag; any other must be its exact value.
RowState rowState(Database& db, qint64 ref, const QString& file, const QString& tag = {});
// Refs as a JSON array, for "IN (SELECT value FROM json_each(?))": one
// statement for any number of rows.
QString refList(const std::vector<qint64>& refs);

// The same for many rows, read in one statement: the state of each, in order.
struct RowQuestion {
    qint64 ref = 0;
    QString file; // what its Path and Name must still make
};
std::vector<RowState> rowStates(Database& db, const std::vector<RowQuestion>& rows, const QString& tag = {});

} // namespace fotarium
