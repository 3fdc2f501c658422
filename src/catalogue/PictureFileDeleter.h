// Deletes picture files for good, and nothing else: never a folder, never a
// link's target, never one of the program's own files (the catalogue with its
// journal files, the settings, the log), whatever a record names.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <vector>

namespace fotarium {

class PictureFileDeleter {
public:
    enum class Outcome { Deleted, Missing, Refused };
    struct Result {
        Outcome outcome;
        QString reason; // why a file was refused, as the system words it
    };

    // protectedFiles: full paths that are never deleted. They are resolved
    // now, so make one deleter per command.
    explicit PictureFileDeleter(const QStringList& protectedFiles);

    // The catalogue file and the journal files SQLite keeps beside it.
    static QStringList catalogueFiles(const QString& catalogue);

    // Deletes the named file itself: a symbolic link is removed as a link.
    Result remove(const QString& file) const;

private:
    struct Resolved {
        QByteArray canonicalPath;
        dev_t device = 0;
        ino_t inode = 0;
        bool exists = false;
    };
    bool isProtected(const QByteArray& canonicalPath, dev_t device, ino_t inode) const;

    std::vector<Resolved> protected_;
};

} // namespace fotarium
