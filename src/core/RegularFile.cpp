/*
 * Tells what kind of entry a path or descriptor is, and opens regular files only. All opening goes
 * through openRegularDescriptorAt, which looks at the kind before the open and again on the
 * descriptor, because the name may point to something else by then. On failure the openers fill
 * reason with a text for the user; on success they leave it alone.
 */
#include "core/RegularFile.h"

#include "core/Error.h"
#include "core/FileIdentity.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {

namespace {

PathKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return PathKind::Regular;
    if (S_ISDIR(mode))
        return PathKind::Folder;
    if (S_ISFIFO(mode))
        return PathKind::Fifo;
    if (S_ISSOCK(mode))
        return PathKind::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return PathKind::Device;
    if (S_ISLNK(mode))
        return PathKind::Link;
    return PathKind::Other;
}

} // namespace

QString notAFile(PathKind kind)
{
    return QStringLiteral("it is %1, not a file").arg(describeKind(kind));
}

PathKind openFileKind(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? kindOf(info.st_mode) : PathKind::Other;
}

PathKind pathKind(const QString& path)
{
    struct stat info {};
    // Follows links, so a link to nothing is Missing and Link is not returned here. Other errors,
    // such as a folder that may not be searched, give Other, so that callers do not take an
    // unreachable file for an absent one.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
    return kindOf(info.st_mode);
}

PathKind entryKind(const QString& path)
{
    struct stat info {};
    // Looks at the entry itself: a symbolic link is Link, even when its target is gone.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
    return kindOf(info.st_mode);
}

QString describeKind(PathKind kind)
{
    switch (kind) {
    case PathKind::Folder:
        return QStringLiteral("a folder");
    case PathKind::Fifo:
        return QStringLiteral("a fifo");
    case PathKind::Socket:
        return QStringLiteral("a socket");
    case PathKind::Device:
        return QStringLiteral("a device");
    case PathKind::Link:
        return QStringLiteral("a symbolic link");
    case PathKind::Missing:
        return QStringLiteral("missing");
    case PathKind::Regular:
        return QStringLiteral("a file");
    case PathKind::Other:
        break;
    }
    return QStringLiteral("an entry of another kind");
}

int openRegularDescriptor(const QString& path, QString& reason, FileIdentity* opened, bool keepAccessTime)
{
    return openRegularDescriptorAt(AT_FDCWD, QFile::encodeName(path).constData(), reason, opened, keepAccessTime);
}

int openRegularDescriptorAt(int folder, const char* name, QString& reason, FileIdentity* opened, bool keepAccessTime)
{
    struct stat info {};
    if (::fstatat(folder, name, &info, 0) != 0) {
        reason = systemReason(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = notAFile(kindOf(info.st_mode));
        return -1;
    }
    // O_NONBLOCK keeps the open from waiting for a writer if a fifo has taken the name since the
    // check above.
    constexpr int Flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(folder, name, keepAccessTime ? Flags | O_NOATIME : Flags);
    // Linux grants O_NOATIME only to the owner or a privileged process; others open the file
    // without it, and reading may then move its access time.
    if (fd < 0 && keepAccessTime && errno == EPERM) // not the file's owner
        fd = ::openat(folder, name, Flags);
    if (fd < 0) {
        reason = systemReason(errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // Swapped for something else since the first look.
        reason = S_ISREG(info.st_mode) ? systemReason(errno) : notAFile(kindOf(info.st_mode));
        ::close(fd);
        return -1;
    }
    // Taken from the descriptor, so it describes the file really opened, not whatever the name
    // leads to now.
    if (opened)
        *opened = identityOf(info);
    return fd;
}

bool openRegularFile(const QString& path, QFile& file, QString& reason)
{
    const int fd = openRegularDescriptor(path, reason);
    if (fd < 0)
        return false;
    // From here file owns fd and closes it; if this open fails, fd is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace fotarium
