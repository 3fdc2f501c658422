#include "catalogue/PictureFileDeleter.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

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

} // namespace

PictureFileDeleter::PictureFileDeleter(const QStringList& protectedFiles)
{
    for (const QString& file : protectedFiles) {
        const SplitPath split = splitCanonical(QFile::encodeName(file));
        Resolved resolved;
        // A file whose folder cannot be resolved cannot be reached by a
        // record either; its plain path still counts.
        resolved.canonicalPath = split.error ? QFile::encodeName(file) : joined(split.folder, split.name);
        struct stat info;
        if (::lstat(resolved.canonicalPath.constData(), &info) == 0) {
            resolved.exists = true;
            resolved.device = info.st_dev;
            resolved.inode = info.st_ino;
        }
        protected_.push_back(resolved);
    }
}

QStringList PictureFileDeleter::catalogueFiles(const QString& catalogue)
{
    return {catalogue, catalogue + QStringLiteral("-wal"), catalogue + QStringLiteral("-shm"),
            catalogue + QStringLiteral("-journal")};
}

bool PictureFileDeleter::isProtected(const QByteArray& canonicalPath, dev_t device, ino_t inode) const
{
    for (const Resolved& file : protected_) {
        if (file.canonicalPath == canonicalPath)
            return true;
        // The same file reached another way (a hard link, a bind mount).
        if (file.exists && file.device == device && file.inode == inode)
            return true;
    }
    return false;
}

PictureFileDeleter::Result PictureFileDeleter::remove(const QString& file) const
{
    const SplitPath split = splitCanonical(QFile::encodeName(file));
    if (split.error == ENOENT || split.error == ENOTDIR)
        return {Outcome::Missing, {}};
    if (split.error)
        return {Outcome::Refused, systemReason(split.error)};
    if (split.name.isEmpty() || split.name == "." || split.name == "..")
        return {Outcome::Refused, systemReason(EISDIR)};

    // Work inside the resolved folder, so that the checks below and the
    // deletion concern the same entry.
    const int folder = ::open(split.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return {Outcome::Refused, systemReason(errno)};
    Result result{Outcome::Deleted, {}};
    struct stat info;
    if (::fstatat(folder, split.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        result = error == ENOENT ? Result{Outcome::Missing, {}} : Result{Outcome::Refused, systemReason(error)};
    } else if (S_ISDIR(info.st_mode)) {
        result = {Outcome::Refused, systemReason(EISDIR)};
    } else if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        result = {Outcome::Refused, QStringLiteral("Not a regular file")};
    } else if (isProtected(joined(split.folder, split.name), info.st_dev, info.st_ino)) {
        result = {Outcome::Refused, QStringLiteral("Fotarium's own file, never deleted")};
    } else if (::unlinkat(folder, split.name.constData(), 0) != 0) {
        const int error = errno;
        result = error == ENOENT ? Result{Outcome::Missing, {}} : Result{Outcome::Refused, systemReason(error)};
    }
    ::close(folder);
    return result;
}

} // namespace fotarium
