// The pending-deletes journal beside the catalogue ("Fotarium.db-deleting"):
// before a command touches a file it notes here which file it is about to set
// aside and under which name, so that a start after a crash or a power cut can
// finish the delete or undo it. One line per file:
//
//   <Ref> <path> <temporary> <device> <inode>[ trash]
//
// in decimal, the paths with percent escapes (all but letters, digits, "-",
// ".", "_", "~" and "/"), so that any bytes a file name may hold survive a
// line. A file bound for the desktop's trash carries the sixth word.
//
// Two windows or programs may change the journal at once: every read and
// change holds an exclusive lock on "<journal>.lock" (the journal itself is
// replaced by renames and removed when empty, so it cannot carry the lock),
// and every rewrite goes through a temporary of a name of its own. The
// journal is another program's to spoil: it is opened without following a
// link and without blocking, only as a regular file of at most 64 MiB, and
// read a line at a time.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <sys/types.h>
#include <vector>

namespace fotarium {

struct PendingDelete {
    qint64 ref = 0;
    QByteArray path;      // the file as the record names it, in the file system's bytes
    QByteArray temporary; // where it waits, in its own folder, until the commit
    dev_t device = 0;
    ino_t inode = 0;
    // Moved to the trash rather than set aside: temporary is its reserved place
    // in the trash, "<trash>/files/<name>".
    bool toTrash = false;

    bool operator==(const PendingDelete&) const = default;
};

class DeleteJournal {
public:
    explicit DeleteJournal(const QString& catalogue);

    static QString fileName(const QString& catalogue);
    const QString& fileName() const { return fileName_; }
    // Where the lines settling could not read or would not act on are kept.
    QString unreadableFileName() const { return fileName_ + QStringLiteral(".unreadable"); }
    QString lockFileName() const { return fileName_ + QStringLiteral(".lock"); }

    static constexpr qint64 sizeLimit = 64 * 1024 * 1024;
    // How long a read or change waits for another holder of the lock before
    // it gives up with an error; tests shorten it.
    static inline std::chrono::milliseconds lockPatience{10000};

    // The lines it can read. A line it cannot read (a last line cut short by
    // a stop while it was written, a line another program wrote) is passed
    // over: the start-up settling names it and keeps it aside. Throws Error
    // naming the journal when it exists but cannot be read at all.
    std::vector<PendingDelete> read() const;

    // Adds the entries and flushes the journal and its folder to the disk.
    // Throws Error, having touched no file, when that fails.
    void add(const std::vector<PendingDelete>& entries) const;

    // Drops the entries; the journal goes when no line is left. The remaining
    // lines, those it cannot read included, replace the old ones through a
    // rename, so a stop never leaves a half-written journal. Throws Error
    // when that fails.
    void remove(const std::vector<PendingDelete>& entries) const;

    // Replaces the lines of before by those of after, in one rename.
    void change(const std::vector<PendingDelete>& before, const std::vector<PendingDelete>& after) const;

    // What becomes of a line at settling.
    enum class Fate {
        Drop,     // settled, or told and never to be settled
        Keep,     // to be settled at a later start
        SetAside, // never to be acted on: kept in the unreadable file
    };
    // Decides the fate of every line it can read, in order, holding the lock
    // all along, then rewrites the journal once. The lines it cannot read go
    // to the unreadable file (appended, flushed before the journal changes);
    // their texts (cut to 200 bytes, percent-escaped) are returned. Throws
    // Error naming the journal when it cannot be read or rewritten; then the
    // journal is as it was.
    QStringList settle(const std::function<Fate(const PendingDelete&)>& decide) const;

    static QByteArray line(const PendingDelete& entry);
    static PendingDelete parse(const QByteArray& line); // throws Error

private:
    QString fileName_;
};

} // namespace fotarium
