/*
 * Turns operating-system and memory figures into display text. The functions that ask the kernel
 * are kept apart from those that format, so osText and memoryText depend on their arguments alone.
 * A version read by currentOsVersion keeps the default platformId, so osText gives it the short
 * form without a build number. A failed system call yields default values or 0, not an exception.
 */
#include "help/SystemInfo.h"

#include <QRegularExpression>

#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace fotarium {

QString osText(const OsVersion& version)
{
    QString name;
    int build = version.build;
    switch (version.platformId) {
    case platformWindows95:
        name = QStringLiteral("Windows 95");
        // On this platform the high word repeats the version, so only the low 16 bits count:
        // 0x040003B6 gives 950.
        build &= 0xFFFF;
        break;
    case platformWindowsNT:
        name = QStringLiteral("Windows NT");
        break;
    default:
        return QStringLiteral("%1 %2.%3").arg(version.otherName).arg(version.major).arg(version.minor);
    }
    if (!version.servicePack.isEmpty())
        return QStringLiteral("%1 %2.%3 (Build %4: %5)")
            .arg(name)
            .arg(version.major)
            .arg(version.minor)
            .arg(build)
            .arg(version.servicePack);
    return QStringLiteral("%1 %2.%3 (Build %4)").arg(name).arg(version.major).arg(version.minor).arg(build);
}

OsVersion currentOsVersion()
{
    OsVersion version;
    utsname names{};
    if (uname(&names) != 0)
        return version;
    version.otherName = QString::fromLocal8Bit(names.sysname);
    // "6.1.0-18-amd64": major, minor and patch level.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const auto match = numbers.match(QString::fromLocal8Bit(names.release));
    if (match.hasMatch()) {
        version.major = match.captured(1).toInt();
        version.minor = match.captured(2).toInt();
        // The third group is optional; for a release such as "6.1" it is empty and toInt() gives
        // 0.
        version.build = match.captured(3).toInt();
    }
    return version;
}

QString memoryText(quint64 totalBytes, const QLocale& locale)
{
    const quint64 kilobytes = totalBytes >> 10;
    // "#,###": no digit at all for zero, groups of three otherwise.
    QString digits = kilobytes == 0 ? QString() : QString::number(kilobytes);
    // Works from the right so that an insertion never shifts a position still to come: 16318412
    // gets separators at 5, then at 2.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, locale.groupSeparator());
    return digits + QStringLiteral(" KB");
}

quint64 totalPhysicalMemory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    return quint64(info.totalram) * info.mem_unit;
}

} // namespace fotarium
