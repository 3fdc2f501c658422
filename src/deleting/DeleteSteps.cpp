#include "deleting/DeleteSteps.h"

#include "catalogue/Database.h"
#include "catalogue/Statement.h"
#include "deleting/DeleteJournal.h"

#include <QFile>
#include <QStandardPaths>

#include <cstdio> // renameat2

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace fotarium {

QString shown(const QByteArray& path) { return QFile::decodeName(path); }

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
#else
    return int(::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE));
#endif
}

QByteArray asideName(const PictureFileDeleter::Target& target)
{
    const QByteArray name = '.' + target.name + ".fotarium-deleting";
    return target.folder.endsWith('/') ? target.folder + name : target.folder + '/' + name;
}

namespace {

const QString noTrash = QStringLiteral("No trash could be found or made for it");

// Qt falls back to the user's own trash for a file whose disk has none; when
// that one cannot be made either, it takes the working folder for the trash
// and moves the file into "./files/". With the user's trash in place that
// fallback is never reached. Made as Qt makes it: not its parent folders.
bool userTrashIsThere()
{
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    ::mkdir(QFile::encodeName(trash).constData(), 0700);
    struct stat info;
    return ::stat(QFile::encodeName(trash).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::optional<QByteArray> moveToTrash(const QByteArray& path, QString& reason)
{
    // Qt takes a name as text: a name whose bytes do not survive the way
    // there and back would reach another file, or none.
    const QString name = QFile::decodeName(path);
    if (QFile::encodeName(name) != path) {
        reason = QStringLiteral("Its name cannot be handed to the trash");
        return std::nullopt;
    }
    if (!userTrashIsThere()) {
        reason = noTrash;
        return std::nullopt;
    }
    QFile file(name);
    if (!file.moveToTrash()) {
        // Where no trash can be found or made, Qt has no system error to give.
        const QString why = file.errorString();
        reason = why.isEmpty() || why == QLatin1String("No error") ? noTrash : why;
        return std::nullopt;
    }
    const QByteArray inTrash = QFile::encodeName(file.fileName());
    if (!inTrash.startsWith('/')) {
        // Moved into the working folder after all: it comes back.
        reason = takeBackFromTrash(inTrash, path) == 0
            ? noTrash
            : QStringLiteral("%1; it is at %2").arg(noTrash, QFile::decodeName(inTrash));
        return std::nullopt;
    }
    return inTrash;
}

int takeBackFromTrash(const QByteArray& inTrash, const QByteArray& place)
{
    if (renameNoReplace(inTrash, place) != 0)
        return -1;
    // "<trash>/files/<name>" is described by "<trash>/info/<name>.trashinfo".
    const qsizetype slash = inTrash.lastIndexOf('/');
    const QByteArray trash = inTrash.left(inTrash.lastIndexOf('/', slash - 1) + 1);
    ::unlink((trash + "info" + inTrash.mid(slash) + ".trashinfo").constData());
    return 0;
}

std::optional<FileId> fileAt(const QByteArray& path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

RowState rowState(Database& db, qint64 ref, const QString& file, const QString& tag)
{
    Statement& query = db.cached(QStringLiteral("SELECT Path, Name, Tag FROM MyPics WHERE Ref = ?1"));
    StatementReset resetAfter(query);
    query.bind(1, ref);
    if (!query.step())
        return RowState::Gone;
    const QString named = query.textAt(0) + query.textAt(1);
    const bool tagged = tag.isNull() || query.textAt(2) == tag;
    if (query.step() || named != file || !tagged)
        return RowState::Changed;
    return RowState::There;
}

QByteArray besideAside(const PendingDelete& entry)
{
    return entry.temporary.left(entry.temporary.lastIndexOf('/') + 1) + entry.path.mid(entry.path.lastIndexOf('/') + 1);
}

} // namespace fotarium
