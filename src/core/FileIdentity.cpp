/*
 * Takes a file's identity from stat data, by path or by open descriptor; both ways share one
 * filter, so a failed call and anything but a regular file give nothing.
 */
#include "core/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace fotarium {

namespace {

std::optional<FileIdentity> regularFile(const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    return identityOf(info);
}

} // namespace

FileIdentity identityOf(const struct stat& info)
{
    constexpr qint64 Billion = 1000000000;
    // Seconds are widened to 64 bits before the multiplication; 2 s and 5 ns become 2000000005.
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                        qint64(info.st_mtim.tv_sec) * Billion + info.st_mtim.tv_nsec,
                        qint64(info.st_ctim.tv_sec) * Billion + info.st_ctim.tv_nsec};
}

std::optional<FileIdentity> identifyFile(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return regularFile(info);
}

std::optional<FileIdentity> identifyOpenFile(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return regularFile(info);
}

} // namespace fotarium
