/*
 * Gives the build's version macros as a struct, and such a struct as text.
 */
#include "core/Version.h"

namespace fotarium {

Version programVersion()
{
    // Filled by position, so the order must match Version's fields.
    return {FOTARIUM_VERSION_MAJOR, FOTARIUM_VERSION_MINOR, FOTARIUM_VERSION_PATCH,
            FOTARIUM_VERSION_TWEAK};
}

QString versionText(const Version& version)
{
    return QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.release);
}

} // namespace fotarium
