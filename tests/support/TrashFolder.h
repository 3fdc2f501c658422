// The desktop's trash of one test. HOME points at the test's folder and
// XDG_DATA_HOME at its "xdg/" (made when missing) for the life of the object,
// so that a file made in the folder goes to "<folder>/xdg/Trash" and nowhere
// else. Make it after anything else that points XDG_DATA_HOME elsewhere.
#pragma once

#include "support/ScopedEnvironment.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fotarium::test {

class TempDir;

class TrashFolder {
public:
    explicit TrashFolder(const TempDir& dir);
    TrashFolder(const TrashFolder&) = delete;
    TrashFolder& operator=(const TrashFolder&) = delete;

    const QString& path() const { return path_; } // "<folder>/xdg/Trash/"
    // The names in "files/" and in "info/", sorted.
    QStringList files() const;
    QStringList infos() const;
    // What "info/<name>.trashinfo" holds.
    QByteArray info(const QString& name) const;

private:
    QString path_;
    ScopedEnvironment environment_;
};

} // namespace fotarium::test
