#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fotarium::test {

TempDir::TempDir()
    : oldDataHome_(qgetenv("XDG_DATA_HOME")), hadDataHome_(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
{
    qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/xdg")).toUtf8());
}

TempDir::~TempDir()
{
    if (hadDataHome_)
        qputenv("XDG_DATA_HOME", oldDataHome_);
    else
        qunsetenv("XDG_DATA_HOME");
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
