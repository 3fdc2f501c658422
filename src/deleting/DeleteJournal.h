// The pending-deletes journal beside the catalogue ("Fotarium.db-deleting"):
// before a command touches a file it notes here which file it is about to set
// aside and under which name, so that a start after a crash or a power cut can
// finish the delete or undo it. One line per file; paths are written with
// percent escapes, so that any bytes a file name may hold survive a line. A
// file bound for the desktop's trash carries a sixth word, "trash".
#pragma once

#include <QByteArray>
#include <QString>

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

    // The lines written so far. A last line cut short by a stop while it was
    // written is passed over: no file of it was touched. Throws Error when the
    // journal exists but cannot be read or holds a line it does not know.
    std::vector<PendingDelete> read() const;

    // Adds the entries and flushes the journal and its folder to the disk.
    // Throws Error, having touched no file, when that fails.
    void add(const std::vector<PendingDelete>& entries) const;

    // Drops the entries; the journal goes when none is left. The remaining
    // lines replace the old ones through a rename, so a stop never leaves a
    // half-written journal. Throws Error when that fails.
    void remove(const std::vector<PendingDelete>& entries) const;

    // Replaces the lines of before by those of after, in one rename.
    void change(const std::vector<PendingDelete>& before, const std::vector<PendingDelete>& after) const;

    static QByteArray line(const PendingDelete& entry);
    static PendingDelete parse(const QByteArray& line); // throws Error

private:
    void replace(const std::vector<PendingDelete>& entries) const;

    QString fileName_;
};

} // namespace fotarium
