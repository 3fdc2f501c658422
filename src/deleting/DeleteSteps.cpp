#include "deleting/DeleteSteps.h"

#include "catalogue/Database.h"
#include "catalogue/Statement.h"
#include "core/Error.h"
#include "deleting/DeleteJournal.h"
#include "deleting/Trash.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio> // renameat2
#include <cstdlib>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace fotarium {

QString shown(const QByteArray& path) { return QFile::decodeName(path); }

namespace {

int systemRenameNoReplace(const char* from, const char* to)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    return int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
#endif
}

// A link to a symbolic link is a link to the link itself, as a rename moves it.
int systemLink(const char* from, const char* to) { return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0); }

// How a file system says that it cannot do a call at all, rather than that
// this call failed.
bool refusedByFileSystem(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The last resort, for file systems without hard links: nothing may be at
// the new name, and what arrives there must be the file that left.
int renameOntoNothing(const char* from, const char* to)
{
    struct stat leaving;
    struct stat there;
    if (::lstat(from, &leaving) != 0)
        return -1;
    if (::lstat(to, &there) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT || ::rename(from, to) != 0)
        return -1;
    if (::lstat(to, &there) != 0 || !sameEntry(there, leaving)) {
        errno = EEXIST; // another file came between the look and the rename
        return -1;
    }
    return 0;
}

// Names of the folder and of the entry in it.
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

const QByteArray asideSuffix = ".fotarium-deleting";
const QByteArray shortAsidePrefix = ".fotarium-deleting-";

Error cannotFlush(const QByteArray& folder, int error)
{
    return Error(QStringLiteral("Cannot flush the folder %1 to the disk: %2").arg(shown(folder), systemReason(error)));
}

bool isShortAsideName(const QByteArray& name)
{
    if (name.size() != shortAsidePrefix.size() + 16 || !name.startsWith(shortAsidePrefix))
        return false;
    return std::all_of(name.begin() + shortAsidePrefix.size(), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

RenameCalls& renameCalls()
{
    static RenameCalls calls{systemRenameNoReplace, systemLink};
    return calls;
}

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    const RenameCalls& calls = renameCalls();
    if (calls.renameNoReplace(from.constData(), to.constData()) == 0)
        return 0;
    if (!refusedByFileSystem(errno))
        return -1;
    if (calls.link(from.constData(), to.constData()) == 0) {
        if (::unlink(from.constData()) == 0)
            return 0;
        const int error = errno;
        ::unlink(to.constData());
        errno = error;
        return -1;
    }
    if (!refusedByFileSystem(errno) && errno != EPERM && errno != EMLINK)
        return -1;
    return renameOntoNothing(from.constData(), to.constData());
}

QByteArray asideName(const PictureFileDeleter::Target& target)
{
    QByteArray name = '.' + target.name + asideSuffix;
    if (name.size() > NAME_MAX) {
        // Random, so that no file can be named to take the place in advance.
        name = shortAsidePrefix
            + QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
    }
    return target.folder.endsWith('/') ? target.folder + name : target.folder + '/' + name;
}

void flushFoldersOf(const std::vector<QByteArray>& paths)
{
    // Each folder is opened here, in order, so that the first one that
    // cannot be is the one named.
    struct Folder {
        QByteArray path;
        int fd = -1;
        int error = 0;
    };
    std::vector<Folder> folders;
    QSet<QByteArray> seen;
    const auto closeAll = [&] {
        for (const Folder& folder : folders)
            ::close(folder.fd);
    };
    for (const QByteArray& path : paths) {
        QByteArray folder = folderOf(path);
        if (seen.contains(folder))
            continue;
        seen.insert(folder);
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            closeAll();
            throw cannotFlush(folder, error);
        }
        folders.push_back({std::move(folder), fd, 0});
    }
    // The folders are flushed all at once: a disk that commits its changes
    // as a whole then commits them once for all of them, not once a folder.
    const auto flush = [](Folder& folder) {
        // A file system that cannot flush a folder (some FUSE ones) keeps
        // what it keeps; there is nothing more to ask of it.
        if (::fsync(folder.fd) != 0 && !refusedByFileSystem(errno))
            folder.error = errno;
    };
    if (folders.size() == 1) {
        flush(folders.front());
    } else {
        std::vector<std::thread> flushing;
        try {
            for (Folder& folder : folders)
                flushing.emplace_back(flush, std::ref(folder));
        } catch (const std::system_error&) {
            // No more threads to be had: the rest are flushed on this one.
            for (std::size_t i = flushing.size(); i < folders.size(); ++i)
                flush(folders[i]);
        }
        for (std::thread& thread : flushing)
            thread.join();
    }
    closeAll();
    for (const Folder& folder : folders) {
        if (folder.error)
            throw cannotFlush(folder.path, folder.error);
    }
}

namespace {

bool isRealFolder(const QByteArray& folder)
{
    struct stat info;
    return ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

namespace {

LineCheck notNow(const QString& reason) { return {LineTrust::NotNow, reason}; }
LineCheck never(const QString& reason) { return {LineTrust::Never, reason}; }

// Why a set-aside line's temporary is no place of ours, or nothing.
std::optional<LineCheck> checkAside(const PendingDelete& entry)
{
    const QByteArray aside = nameOf(entry.temporary);
    if (aside != '.' + nameOf(entry.path) + asideSuffix && !isShortAsideName(aside))
        return never(QStringLiteral("not a name Fotarium sets a file aside under"));
    // The temporary lies in the folder resolved through links, the path
    // names it as the record does: the same folder however reached.
    struct stat asideFolder;
    struct stat folder;
    if (::stat(folderOf(entry.temporary).constData(), &asideFolder) != 0
        || ::stat(folderOf(entry.path).constData(), &folder) != 0)
        return notNow(QStringLiteral("its folder cannot be reached (%1)").arg(systemReason(errno)));
    if (!sameEntry(asideFolder, folder))
        return never(QStringLiteral("not in the folder of the file"));
    return std::nullopt;
}

std::optional<LineCheck> checkTrashed(const PendingDelete& entry)
{
    if (entry.temporary == entry.path)
        return std::nullopt; // an earlier Fotarium's line, its place not noted: settled by its own path alone
    const std::optional<QByteArray> trash = trashFolderOf(entry.temporary);
    if (!trash) {
        if (!isRealFolder(folderOf(entry.temporary)))
            return notNow(QStringLiteral("its trash folder cannot be reached"));
        return never(QStringLiteral("not a place in a trash"));
    }
    struct stat info;
    const bool inTrash = ::lstat(entry.temporary.constData(), &info) == 0;
    const QByteArray description = *trash + "/info/" + nameOf(entry.temporary) + ".trashinfo";
    if (inTrash && (::lstat(description.constData(), &info) != 0 || !S_ISREG(info.st_mode)))
        return never(QStringLiteral("no %1 describes it in the trash").arg(shown(description)));
    return std::nullopt;
}

} // namespace

LineCheck checkJournalLine(const PendingDelete& entry, const PictureFileDeleter& deleter)
{
    if (const std::optional<LineCheck> check = entry.toTrash ? checkTrashed(entry) : checkAside(entry))
        return *check;
    for (const QByteArray& path : {entry.path, entry.temporary}) {
        const QString name = QFile::decodeName(path);
        if (QFile::encodeName(name) != path)
            return never(QStringLiteral("%1 cannot be checked").arg(shown(path)));
        const PictureFileDeleter::Target target = deleter.examine(name);
        if (target.outcome == PictureFileDeleter::Outcome::Refused)
            return never(QStringLiteral("%1: %2").arg(name, target.reason));
    }
    return {};
}

std::optional<FileId> fileAt(const QByteArray& path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

QString refList(const std::vector<qint64>& refs)
{
    QByteArray list = "[";
    for (const qint64 ref : refs) {
        list += QByteArray::number(ref);
        list += ',';
    }
    if (refs.empty())
        list += ']';
    else
        list.back() = ']';
    return QString::fromLatin1(list);
}

RowState rowState(Database& db, qint64 ref, const QString& file, const QString& tag)
{
    return rowStates(db, {{ref, file}}, tag).front();
}

std::vector<RowState> rowStates(Database& db, const std::vector<RowQuestion>& rows, const QString& tag)
{
    std::vector<RowState> states(rows.size(), RowState::Gone);
    if (rows.empty())
        return states;
    QHash<qint64, std::size_t> asked;
    std::vector<qint64> refs;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        asked.insert(rows[i].ref, i);
        refs.push_back(rows[i].ref);
    }
    Statement& query = db.cached(
        QStringLiteral("SELECT Ref, Path, Name, Tag FROM MyPics WHERE Ref IN (SELECT value FROM json_each(?1))"));
    StatementReset resetAfter(query);
    query.bind(1, refList(refs));
    const QByteArray wantedTag = tag.toUtf8();
    std::vector<bool> seen(rows.size(), false);
    QByteArray named;
    while (query.step()) {
        const auto at = asked.constFind(query.int64At(0));
        if (at == asked.cend())
            continue;
        const std::size_t i = *at;
        named.truncate(0);
        named.append(query.bytesAt(1));
        named.append(query.bytesAt(2));
        const bool tagged = tag.isNull() || query.bytesAt(3) == QByteArrayView(wantedTag);
        states[i] = seen[i] || !tagged || QString::fromUtf8(named) != rows[i].file ? RowState::Changed : RowState::There;
        seen[i] = true;
    }
    // A Ref asked twice is one row: each question gets its answer.
    for (std::size_t i = 0; i < rows.size(); ++i)
        states[i] = states[asked.value(rows[i].ref)];
    return states;
}

QByteArray besideAside(const PendingDelete& entry)
{
    return entry.temporary.left(entry.temporary.lastIndexOf('/') + 1) + entry.path.mid(entry.path.lastIndexOf('/') + 1);
}

} // namespace fotarium
