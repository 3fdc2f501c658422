#include "core/DataPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace fotarium {

namespace {

// An XDG base folder: the variable when it holds an absolute path, otherwise
// the default under the home folder.
QString xdgFolder(const char* variable, const QString& underHome)
{
    const QString base = qEnvironmentVariable(variable);
    if (!base.isEmpty() && QDir::isAbsolutePath(base))
        return base;
    return QDir::homePath() + underHome;
}

// access() rather than the permission bits: root may write anywhere by the
// bits, but not into an immutable folder or onto a read-only mounted /usr.
bool mayWriteInto(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

} // namespace

QString dataFolder()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/Fotarium/Data/");
}

QString databaseFileName() { return dataFolder() + QStringLiteral("Fotarium.db"); }

QString settingsFileName() { return dataFolder() + QStringLiteral("Fotarium.Ini"); }

QString stateFolder()
{
    return xdgFolder("XDG_STATE_HOME", QStringLiteral("/.local/state")) + QStringLiteral("/Fotarium/");
}

QString cacheFolder() { return xdgFolder("XDG_CACHE_HOME", QStringLiteral("/.cache")) + QStringLiteral("/Fotarium/"); }

QString resourceFolder(const QString& executableFolder)
{
    for (const char* name : {"RptPix.fr3", "RptMsg.fr3", "Logo.Jpg"}) {
        if (QFileInfo::exists(executableFolder + QLatin1String(name)))
            return executableFolder;
    }
    const QString installed = QDir::cleanPath(executableFolder + QStringLiteral("../share/fotarium"));
    return QFileInfo(installed).isDir() ? installed + QLatin1Char('/') : executableFolder;
}

QString logFileName(const QString& executableFolder)
{
    if (mayWriteInto(executableFolder))
        return executableFolder + QStringLiteral("fotarium.Log");
    // The log writer makes no folders (a log that cannot be written costs
    // only a note), so a new user's state folder is made here.
    QDir().mkpath(stateFolder());
    return stateFolder() + QStringLiteral("fotarium.Log");
}

} // namespace fotarium
