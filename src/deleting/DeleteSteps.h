// The steps that deleting a file and settling an interrupted delete share:
// setting a file aside in its own folder, recognising it there by device and
// inode, and asking the catalogue whether its record is still there.
#pragma once

#include "deleting/PictureFileDeleter.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace fotarium {

class Database;
struct PendingDelete;

// A path as the user reads it.
QString shown(const QByteArray& path);

// A rename that never replaces what is already at the new name; returns 0 or
// -1 with errno set, as rename() does.
int renameNoReplace(const QByteArray& from, const QByteArray& to);

// Where a file waits, hidden in its own folder, until its delete is
// committed: ".<name>.fotarium-deleting".
QByteArray asideName(const PictureFileDeleter::Target& target);
// The other way round: the file's own place beside where it waits.
QByteArray besideAside(const PendingDelete& entry);

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// The entry at path itself (a link as a link), or nothing.
std::optional<FileId> fileAt(const QByteArray& path);

enum class RowState {
    There,   // exactly one row with the Ref, naming the file
    Gone,    // no row with the Ref
    Changed, // several rows, or one naming another file
};
RowState rowState(Database& db, qint64 ref, const QString& file);

} // namespace fotarium
