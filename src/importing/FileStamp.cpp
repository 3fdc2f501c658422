/*
 * Reads a file's time and length with a single stat call and reduces both to the precision the
 * catalogue keeps. catalogueTime reports an unusable time as an empty optional, which
 * readFileStamp turns into an Error naming the file.
 */
#include "importing/FileStamp.h"

#include "core/Error.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <sys/stat.h>

namespace fotarium {

FileStamp readFileStamp(const QString& file)
{
    struct stat info;
    if (::stat(QFile::encodeName(file).constData(), &info) != 0) {
        // Saved first, because building the message may itself change errno.
        const int error = errno;
        throw Error(QStringLiteral("Cannot read the time stamp of %1: %2")
                        .arg(file, systemReason(error)));
    }
    // stat follows symbolic links, so a link to a regular file passes here while a folder is
    // refused.
    if (!S_ISREG(info.st_mode))
        throw Error(QStringLiteral("%1 is not a file.").arg(file));
    const std::optional<QDateTime> modified = catalogueTime(info.st_mtim.tv_sec);
    if (!modified)
        throw Error(QStringLiteral("The modification time of %1 lies outside the years 1980 to 2107.").arg(file));
    return {*modified, roundedKilobytes(info.st_size)};
}

std::optional<QDateTime> catalogueTime(qint64 secondsSinceEpoch)
{
    const time_t seconds = static_cast<time_t>(secondsSinceEpoch);
    struct tm local;
    if (!::localtime_r(&seconds, &local))
        return std::nullopt;
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return std::nullopt;
    // A leap second (60) counts as 59, and then as any odd second.
    const int second = std::min(local.tm_sec, 59) & ~1;
    return QDateTime(QDate(year, local.tm_mon + 1, local.tm_mday),
                     QTime(local.tm_hour, local.tm_min, second));
}

double roundedKilobytes(qint64 bytes)
{
    // Below 100000 kilobytes the unit is one kilobyte; above, a power of ten
    // large enough to leave five digits.
    constexpr qint64 bytesPerKilobyte = 1000;
    qint64 unit = bytesPerKilobyte;
    while (bytes / unit >= 100000)
        unit *= 10;
    // Adding half a unit makes the integer division round; the last factor converts units back to
    // kilobytes. For 123456789 bytes the unit grows to 10000, giving 12346 units, times 10.
    return double((bytes + unit / 2) / unit * (unit / bytesPerKilobyte));
}

} // namespace fotarium
