#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fotarium::test {

TempDir::TempDir()
{
    point("XDG_DATA_HOME", QStringLiteral("xdg"));
    point("XDG_STATE_HOME", QStringLiteral("state"));
    point("XDG_CACHE_HOME", QStringLiteral("cache"));
}

TempDir::~TempDir()
{
    for (const SavedVariable& variable : saved_) {
        if (variable.wasSet)
            qputenv(variable.name, variable.value);
        else
            qunsetenv(variable.name);
    }
}

void TempDir::point(const char* variable, const QString& relative)
{
    saved_.push_back({variable, qEnvironmentVariableIsSet(variable), qgetenv(variable)});
    qputenv(variable, (path() + relative).toUtf8());
}

QString TempDir::write(const QString& relative, const QByteArray& bytes) const
{
    const QString full = path() + relative;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return full;
}

} // namespace fotarium::test
