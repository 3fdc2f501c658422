#include "TrashFolder.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>

namespace fotarium::test {

namespace {

QStringList names(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TrashFolder::TrashFolder(const TempDir& dir) : homeWasSet_(qEnvironmentVariableIsSet("HOME")), home_(qgetenv("HOME"))
{
    qputenv("HOME", QFile::encodeName(dir.path()));
}

TrashFolder::~TrashFolder()
{
    if (homeWasSet_)
        qputenv("HOME", home_);
    else
        qunsetenv("HOME");
}

QString TrashFolder::path() const { return QFile::decodeName(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/"); }

QStringList TrashFolder::files() const { return names(path() + QStringLiteral("files")); }

QStringList TrashFolder::infos() const { return names(path() + QStringLiteral("info")); }

QByteArray TrashFolder::info(const QString& name) const
{
    QFile file(path() + QStringLiteral("info/") + name + QStringLiteral(".trashinfo"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace fotarium::test
