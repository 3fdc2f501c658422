/*
 * Keeps a test's XDG folders inside its own temporary folder, and creates files there by paths
 * relative to it.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fotarium::test {

TempDir::TempDir()
{
    for (const auto& [variable, folder] : {std::pair{"XDG_DATA_HOME", "xdg"}, std::pair{"XDG_STATE_HOME", "state"},
                                           std::pair{"XDG_CACHE_HOME", "cache"}})
        environment_.set(variable, (path() + QLatin1String(folder)).toUtf8());
}

QString TempDir::write(const QString& relative, const QByteArray& bytes) const
{
    const QString full = path() + relative;
    // QFile makes no folders itself, so opening "a/x.jpg" would fail without "a/".
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return full;
}

} // namespace fotarium::test
