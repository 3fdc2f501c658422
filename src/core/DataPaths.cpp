#include "core/DataPaths.h"

#include <QDir>

namespace fotarium {

QString dataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Fotarium/Data/");
}

QString databaseFileName() { return dataFolder() + QStringLiteral("Fotarium.db"); }

QString settingsFileName() { return dataFolder() + QStringLiteral("Fotarium.Ini"); }

} // namespace fotarium
