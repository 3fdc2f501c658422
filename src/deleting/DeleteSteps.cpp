#include "deleting/DeleteSteps.h"

#include "catalogue/Database.h"
#include "catalogue/Statement.h"
#include "deleting/DeleteJournal.h"

#include <QFile>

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

std::optional<FileId> fileAt(const QByteArray& path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

RowState rowState(Database& db, qint64 ref, const QString& file)
{
    Statement& query = db.cached(QStringLiteral("SELECT Path, Name FROM MyPics WHERE Ref = ?1"));
    StatementReset resetAfter(query);
    query.bind(1, ref);
    if (!query.step())
        return RowState::Gone;
    const QString named = query.textAt(0) + query.textAt(1);
    if (query.step() || named != file)
        return RowState::Changed;
    return RowState::There;
}

QByteArray besideAside(const PendingDelete& entry)
{
    return entry.temporary.left(entry.temporary.lastIndexOf('/') + 1) + entry.path.mid(entry.path.lastIndexOf('/') + 1);
}

} // namespace fotarium
