/*
 * Redirects the desktop's trash into a test's folder through the environment, then reads back from
 * the "files" and "info" folders what landed there.
 */
#include "TrashFolder.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>

namespace fotarium::test {

namespace {

QStringList names(const QString& folder)
{
    // Hidden entries are listed too, so a trashed dot file is seen; a folder not yet made gives an
    // empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TrashFolder::TrashFolder(const TempDir& dir) : path_(dir.path() + QStringLiteral("xdg/Trash/"))
{
    // Qt makes the trash folder, but not the folder it lies in.
    QDir().mkpath(dir.path() + QStringLiteral("xdg"));
    environment_.set("HOME", QFile::encodeName(dir.path()));
    environment_.set("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("xdg")));
}

QStringList TrashFolder::files() const { return names(path_ + QStringLiteral("files")); }

QStringList TrashFolder::infos() const { return names(path_ + QStringLiteral("info")); }

QByteArray TrashFolder::info(const QString& name) const
{
    QFile file(path_ + QStringLiteral("info/") + name + QStringLiteral(".trashinfo"));
    // The marker keeps an absent record apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace fotarium::test
