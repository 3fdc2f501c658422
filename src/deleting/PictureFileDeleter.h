// Decides which files may be deleted: only picture files, never a folder,
// never a link's target, never one of the program's own files (the catalogue
// with its journal files, the settings, the log, what lies in the program's
// own folders), whatever a record names.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <vector>

namespace fotarium {

class PictureFileDeleter {
public:
    enum class Outcome { Deletable, Missing, Refused };
    // What a record's file turned out to be. For a file that may be deleted:
    // where it lies, its folder resolved through every link on the way (the
    // name itself is not followed: a link is deleted as a link).
    struct Target {
        Outcome outcome = Outcome::Refused;
        QString reason; // why a file was refused, as the system words it
        QByteArray folder;
        QByteArray name;
        dev_t device = 0;
        ino_t inode = 0;

        QByteArray path() const;
    };

    // protectedFiles are never deleted, nor is anything directly inside one of
    // protectedFolders. Both are matched by path and by device and inode (a
    // hard link, a bind mount), and resolved now: make one deleter per command.
    explicit PictureFileDeleter(const QStringList& protectedFiles, const QStringList& protectedFolders = {});

    // The catalogue file and the journal files SQLite and Fotarium keep beside it.
    static QStringList catalogueFiles(const QString& catalogue);

    // The deleter of the running program: besides the catalogue's files and
    // the settings file, their folder itself and everything directly inside
    // the program's folder (executables, layouts, logo, log, updater), the
    // installed layouts and logo, the folder of the log when it cannot lie
    // beside the program, and the cache folder.
    static PictureFileDeleter forProgram(const QString& catalogue, const QString& settings,
                                         const QString& programFolder);

    // Looks at the file without changing anything. A text that does not name
    // exactly one file (a NUL byte, a relative path) is refused before any
    // call to the file system.
    Target examine(const QString& file) const;

private:
    struct Resolved {
        QByteArray canonicalPath;
        dev_t device = 0;
        ino_t inode = 0;
        bool exists = false;
    };
    static bool matches(const std::vector<Resolved>& places, const QByteArray& canonicalPath, dev_t device, ino_t inode);

    std::vector<Resolved> files_;
    std::vector<Resolved> folders_;
};

} // namespace fotarium
