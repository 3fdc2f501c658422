#include "deleting/PictureFileDeleter.h"

#include "core/DataPaths.h"
#include "core/Error.h"
#include "deleting/DeleteJournal.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {

namespace {

// A path split at its last "/" into folder and name; the folder resolved
// through every link on the way, the name left as it is.
struct SplitPath {
    QByteArray folder;  // canonical, without a trailing "/" (except "/")
    QByteArray name;
    int error = 0;      // errno when the folder cannot be resolved
};

SplitPath splitCanonical(const QByteArray& path)
{
    SplitPath split;
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    split.name = path.mid(slash + 1);
    char resolved[PATH_MAX];
    if (!::realpath(folder.constData(), resolved)) {
        split.error = errno;
        return split;
    }
    split.folder = resolved;
    return split;
}

QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// A NUL would cut the path short at the system call, which would then act on
// another file; a relative path depends on where the program was started.
bool namesOneFile(const QString& file)
{
    return file.startsWith(QLatin1Char('/')) && !file.contains(QChar(0));
}

PictureFileDeleter::Target refused(const QString& reason)
{
    PictureFileDeleter::Target target;
    target.outcome = PictureFileDeleter::Outcome::Refused;
    target.reason = reason;
    return target;
}

PictureFileDeleter::Target missing()
{
    PictureFileDeleter::Target target;
    target.outcome = PictureFileDeleter::Outcome::Missing;
    return target;
}

} // namespace

QByteArray PictureFileDeleter::Target::path() const { return joined(folder, name); }

PictureFileDeleter::PictureFileDeleter(const QStringList& protectedFiles, const QStringList& protectedFolders)
{
    const auto resolve = [](const QString& place, bool folder) {
        QByteArray path = QFile::encodeName(place);
        while (folder && path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        const SplitPath split = splitCanonical(path);
        Resolved resolved;
        // A place whose folder cannot be resolved cannot be reached by a
        // record either; its plain path still counts.
        resolved.canonicalPath = split.error ? path : joined(split.folder, split.name);
        struct stat info;
        const int found = folder ? ::stat(resolved.canonicalPath.constData(), &info)
                                 : ::lstat(resolved.canonicalPath.constData(), &info);
        if (found == 0) {
            resolved.exists = true;
            resolved.device = info.st_dev;
            resolved.inode = info.st_ino;
            if (folder && split.error == 0) {
                char canonical[PATH_MAX];
                if (::realpath(resolved.canonicalPath.constData(), canonical))
                    resolved.canonicalPath = canonical;
            }
        }
        return resolved;
    };
    for (const QString& file : protectedFiles)
        files_.push_back(resolve(file, false));
    for (const QString& folder : protectedFolders)
        folders_.push_back(resolve(folder, true));
}

QStringList PictureFileDeleter::catalogueFiles(const QString& catalogue)
{
    const DeleteJournal journal(catalogue);
    return {catalogue, catalogue + QStringLiteral("-wal"), catalogue + QStringLiteral("-shm"),
            catalogue + QStringLiteral("-journal"), journal.fileName(), journal.lockFileName(),
            journal.unreadableFileName()};
}

PictureFileDeleter PictureFileDeleter::forProgram(const QString& catalogue, const QString& settings,
                                                 const QString& programFolder)
{
    const QStringList files = catalogueFiles(catalogue)
        << settings << QFileInfo(catalogue).absolutePath() << QFileInfo(settings).absolutePath();
    const QStringList folders{programFolder, programFolder + QStringLiteral("../share/fotarium/"), stateFolder(),
                              cacheFolder()};
    return PictureFileDeleter(files, folders);
}

bool PictureFileDeleter::matches(const std::vector<Resolved>& places, const QByteArray& canonicalPath, dev_t device,
                                 ino_t inode)
{
    for (const Resolved& place : places) {
        if (place.canonicalPath == canonicalPath)
            return true;
        // The same file reached another way (a hard link, a bind mount).
        if (place.exists && place.device == device && place.inode == inode)
            return true;
    }
    return false;
}

PictureFileDeleter::Target PictureFileDeleter::examine(const QString& file) const
{
    if (!namesOneFile(file))
        return refused(QStringLiteral("The record does not name exactly one file"));
    const SplitPath split = splitCanonical(QFile::encodeName(file));
    if (split.error == ENOENT || split.error == ENOTDIR)
        return missing();
    if (split.error)
        return refused(systemReason(split.error));
    if (split.name.isEmpty() || split.name == "." || split.name == "..")
        return refused(systemReason(EISDIR));

    // Look inside the resolved folder, so that the checks concern the entry
    // that the folder holds now, whatever links led to it.
    const int folder = ::open(split.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        const int error = errno;
        // A name below a file names nothing that could exist.
        return error == ENOTDIR || error == ENOENT ? missing() : refused(systemReason(error));
    }
    Target target;
    target.outcome = Outcome::Deletable;
    target.folder = split.folder;
    target.name = split.name;
    struct stat folderInfo;
    struct stat info;
    if (::fstat(folder, &folderInfo) != 0) {
        target = refused(systemReason(errno));
    } else if (::fstatat(folder, split.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        target = error == ENOENT ? missing() : refused(systemReason(error));
    } else if (S_ISDIR(info.st_mode)) {
        target = refused(systemReason(EISDIR));
    } else if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        target = refused(QStringLiteral("Not a regular file"));
    } else if (matches(files_, target.path(), info.st_dev, info.st_ino)
               || matches(folders_, split.folder, folderInfo.st_dev, folderInfo.st_ino)) {
        target = refused(QStringLiteral("Fotarium's own file, never deleted"));
    } else {
        target.device = info.st_dev;
        target.inode = info.st_ino;
    }
    ::close(folder);
    return target;
}

} // namespace fotarium
