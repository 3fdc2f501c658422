#include "core/DataPaths.h"

#include <QDir>

namespace fotarium {

namespace {

// An XDG base folder; a value that is not an absolute path is ignored, as
// the XDG rules ask.
QString baseFolder(const char* variable, const char* underHome)
{
    const QString base = qEnvironmentVariable(variable);
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        return QDir::homePath() + QLatin1String(underHome);
    return base;
}

} // namespace

QString dataFolder() { return baseFolder("XDG_DATA_HOME", "/.local/share") + QStringLiteral("/Fotarium/Data/"); }

QString databaseFileName() { return dataFolder() + QStringLiteral("Fotarium.db"); }

QString settingsFileName() { return dataFolder() + QStringLiteral("Fotarium.Ini"); }

QString cacheFolder() { return baseFolder("XDG_CACHE_HOME", "/.cache") + QStringLiteral("/Fotarium/"); }

QString stateFolder() { return baseFolder("XDG_STATE_HOME", "/.local/state") + QStringLiteral("/Fotarium/"); }

} // namespace fotarium
