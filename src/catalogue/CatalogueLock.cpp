/*
 * Takes an advisory flock on a file beside the catalogue and records the outcome as a state. The
 * constructor does all the work, and the descriptor it opens carries the lock until the destructor
 * closes it. Only a file that cannot be opened, is not regular or fails unexpectedly throws; a
 * lock held elsewhere is an ordinary result.
 */
#include "catalogue/CatalogueLock.h"

#include "core/Error.h"
#include "core/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fotarium {

CatalogueLock::CatalogueLock(const QString& catalogue)
{
    const QString lockFile = fileName(catalogue);
    const auto refuse = [&](const QString& reason) {
        // The destructor does not run for a constructor that throws, so the descriptor is closed
        // here.
        if (fd_ >= 0)
            ::close(fd_);
        throw Error(QStringLiteral("Cannot lock the catalogue with %1: %2").arg(lockFile, reason));
    };
    // A link there could make us create or lock a file elsewhere; a fifo
    // would block a plain open.
    fd_ = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd_ < 0)
        refuse(errno == ELOOP ? QStringLiteral("it is a symbolic link, not a file") : systemReason(errno));
    if (const PathKind kind = openFileKind(fd_); kind != PathKind::Regular)
        refuse(notAFile(kind));
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Held;
        return;
    }
    // Kept at once, before a later call can overwrite errno.
    const int error = errno;
    if (error == EWOULDBLOCK)
        state_ = State::HeldElsewhere;
    else if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS)
        state_ = State::Unsupported;
    else
        refuse(systemReason(error));
}

CatalogueLock::~CatalogueLock()
{
    // Closing the last descriptor releases the lock.
    if (fd_ >= 0)
        ::close(fd_);
}

QString CatalogueLock::fileName(const QString& catalogue) { return catalogue + QStringLiteral("-lock"); }

} // namespace fotarium
