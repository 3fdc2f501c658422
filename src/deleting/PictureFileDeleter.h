// Decides which files may be deleted: only picture files, never a folder,
// never a link's target, never one of the program's own files (the catalogue
// with its journal files, the settings, the log, what lies in the program's
// own folders), whatever a record names and however it reaches them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <memory>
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
        qint64 size = 0;       // the entry's own, as lstat() tells them
        qint64 modifiedNs = 0;

        QByteArray path() const;
    };

    // protectedFiles are never deleted, nor is anything directly inside one of
    // protectedFolders, nor a file in the folder of one of protectedPrefixes
    // whose name begins with that prefix's name. All are matched by path and
    // by the device and inode both of the place itself and of what it leads
    // to (a link to the real file, a hard link, a bind mount), and resolved
    // now: make one deleter per command.
    explicit PictureFileDeleter(const QStringList& protectedFiles, const QStringList& protectedFolders = {},
                                const QStringList& protectedPrefixes = {});

    // The catalogue file and the files SQLite and Fotarium keep beside it (its
    // journal files, the pending-deletes journal, the lock file), beside the
    // catalogue as named and beside the file a link there leads to.
    static QStringList catalogueFiles(const QString& catalogue);
    // The names the pending-deletes journal and its rewrites use: every name
    // that begins with the journal's.
    static QStringList cataloguePrefixes(const QString& catalogue);
    // The deleter that protects only the catalogue's files.
    static PictureFileDeleter forCatalogue(const QString& catalogue);

    // The deleter of the running program: besides the catalogue's files and
    // the settings file, their folder itself and everything directly inside
    // the program's folder (executables, layouts, logo, log, updater), the
    // installed layouts and logo, the folder of the log when it cannot lie
    // beside the program, and the cache folder.
    static PictureFileDeleter forProgram(const QString& catalogue, const QString& settings,
                                         const QString& programFolder);

    // The folders one command looks in, each resolved and opened once, and
    // held open for the command: a file is looked for in the folder that was
    // resolved, even when a link on the way to it changes meanwhile.
    class OpenFolders {
    public:
        OpenFolders();
        ~OpenFolders();
        OpenFolders(const OpenFolders&) = delete;
        OpenFolders& operator=(const OpenFolders&) = delete;

    private:
        friend class PictureFileDeleter;
        static constexpr std::size_t most = 256;
        struct Folder;
        struct Folders;
        std::unique_ptr<Folders> folders_;
    };

    // Looks at the file without changing anything. A text that does not name
    // exactly one file (a NUL byte, a relative path) is refused before any
    // call to the file system.
    Target examine(const QString& file) const;
    Target examine(const QString& file, OpenFolders& folders) const;

private:
    struct Id {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Id&) const = default;
    };
    // A protected place: reached through its folder's links (the name itself
    // not followed), and through every link; what is there, and what it leads to.
    struct Resolved {
        QByteArray canonicalPath;
        QByteArray targetPath;
        std::vector<Id> ids;
        QByteArray namePrefix; // for a prefix: canonicalPath is its folder
    };
    static Resolved resolve(const QString& place, bool folder);
    static bool matches(const std::vector<Resolved>& places, const QByteArray& path, Id id);
    static bool matchesPrefix(const std::vector<Resolved>& prefixes, const QByteArray& folder, Id folderId,
                              const QByteArray& name);

    std::vector<Resolved> files_;
    std::vector<Resolved> folders_;
    std::vector<Resolved> prefixes_;
};

} // namespace fotarium
