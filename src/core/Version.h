// The program's version, compiled in from the build's project version.
#pragma once

#include <QString>

namespace fotarium {

struct Version {
    int major, minor, release, build;
};

// The compiled-in version (3.4.1.0).
Version programVersion();
// Major, minor and release joined by points ("3.4.1"); the build number is not shown.
QString versionText(const Version& version);

} // namespace fotarium
