#include "duplicates/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>
#include <xxhash.h>

#include <array>

namespace fotarium {

namespace {

std::optional<FileIdentity> identityOf(const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    constexpr qint64 Billion = 1000000000;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                        qint64(info.st_mtim.tv_sec) * Billion + info.st_mtim.tv_nsec,
                        qint64(info.st_ctim.tv_sec) * Billion + info.st_ctim.tv_nsec};
}

} // namespace

quint64 timesDigest(qint64 modifiedNs, qint64 changedNs)
{
    const std::array<qint64, 2> times{modifiedNs, changedNs};
    return XXH3_64bits(times.data(), sizeof times);
}

std::optional<FileIdentity> identifyFile(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

std::optional<FileIdentity> identifyOpenFile(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

} // namespace fotarium
