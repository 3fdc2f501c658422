/*
 * Sets the file's immutable flag through an ioctl on construction and clears it on destruction,
 * but only if setting it succeeded.
 */
#include "support/ImmutableFile.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fotarium::test {

// setFlag reads path_, so path_ must stay declared before active_.
ImmutableFile::ImmutableFile(const QString& path) : path_(path), active_(setFlag(true)) {}

ImmutableFile::~ImmutableFile()
{
    if (active_)
        setFlag(false);
}

bool ImmutableFile::setFlag(bool on) const
{
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    // Setting replaces the whole flag word, so the file's other flags are read first and kept.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace fotarium::test
