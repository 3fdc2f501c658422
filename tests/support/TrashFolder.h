// The desktop's trash of one test. HOME points at the test's folder for the
// life of the object (TempDir points XDG_DATA_HOME inside it already), so that
// a file made there goes to "$XDG_DATA_HOME/Trash" and nowhere else.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fotarium::test {

class TempDir;

class TrashFolder {
public:
    explicit TrashFolder(const TempDir& dir);
    ~TrashFolder();
    TrashFolder(const TrashFolder&) = delete;
    TrashFolder& operator=(const TrashFolder&) = delete;

    QString path() const; // "$XDG_DATA_HOME/Trash/"
    // The names in "files/" and in "info/", sorted.
    QStringList files() const;
    QStringList infos() const;
    // What "info/<name>.trashinfo" holds.
    QByteArray info(const QString& name) const;

private:
    bool homeWasSet_;
    QByteArray home_;
};

} // namespace fotarium::test
