// The system details the About window shows: the operating system's name and
// version, and the total physical memory in kilobytes.
#pragma once

#include <QLocale>
#include <QString>

namespace fotarium {

constexpr int platformOther = 0;
constexpr int platformWindows95 = 1;
constexpr int platformWindowsNT = 2;

struct OsVersion {
    int platformId = platformOther;
    QString otherName = QStringLiteral("Windows"); // the name on a platform other than the two above
    int major = 0;
    int minor = 0;
    int build = 0;
    QString servicePack;
};

// "Windows NT 6.1 (Build 7601: Service Pack 1)", "Windows NT 6.1 (Build 7601)",
// or, on another platform, its name and version only: "Linux 6.1".
QString osText(const OsVersion& version);
// The running kernel, from uname(): "Linux" with the major and minor numbers of its release.
OsVersion currentOsVersion();

// Whole kilobytes with the locale's digit-group separator and " KB": "16,318,412 KB".
QString memoryText(quint64 totalBytes, const QLocale& locale);
// The total physical memory in bytes, from sysinfo(); 0 when it cannot be read.
quint64 totalPhysicalMemory();

} // namespace fotarium
