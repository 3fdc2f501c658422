#include "deleting/Trash.h"

#include "core/Error.h"
#include "deleting/DeleteSteps.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {

namespace {

MountPointSeam& mountPointSeam()
{
    static MountPointSeam seam;
    return seam;
}

const QByteArray infoSuffix = ".trashinfo";

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray below(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool isFolder(const QByteArray& path)
{
    struct stat info;
    // lstat: a link there could lead the files anywhere.
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes the folder if it is missing; returns 0, or errno when it is not a
// folder of its own (a link, a file) or cannot be made.
int madeFolder(const QByteArray& path, mode_t mode)
{
    if (::mkdir(path.constData(), mode) != 0 && errno != EEXIST)
        return errno;
    return isFolder(path) ? 0 : ENOTDIR;
}

// A trash's own two folders, made when missing.
int madeTrash(const QByteArray& trash)
{
    for (const char* part : {"/files", "/info"}) {
        if (const int error = madeFolder(trash + part, 0700))
            return error;
    }
    return 0;
}

// The user's own trash, where the Trash standard places it.
QByteArray homeTrash()
{
    QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    if (!dataHome.startsWith('/'))
        dataHome = qgetenv("HOME") + "/.local/share";
    return below(dataHome, "Trash");
}

// The nearest folder on the way to path that exists, resolved.
QByteArray nearestResolved(QByteArray path)
{
    char resolved[PATH_MAX];
    while (!::realpath(path.constData(), resolved)) {
        if (path == "/")
            return path;
        path = folderOf(path);
    }
    return resolved;
}

// "\040" and the like, as the kernel escapes a mount point's blanks.
QByteArray unescapedMountPoint(const QByteArray& field)
{
    QByteArray point;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                point += char(code);
                i += 3;
                continue;
            }
        }
        point += field[i];
    }
    return point;
}

std::vector<QByteArray> systemMountPoints()
{
    std::vector<QByteArray> points;
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (mounts.open(QIODevice::ReadOnly))
        for (const QByteArray& line : mounts.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() > 4)
                points.push_back(unescapedMountPoint(fields[4]));
        }
    std::sort(points.begin(), points.end(), [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    return points;
}

// Without the system's list of mounts: the top of the folders that share
// the folder's device.
QByteArray topOfDevice(QByteArray folder)
{
    struct stat info;
    if (::stat(folder.constData(), &info) != 0)
        return folder;
    while (folder != "/") {
        const QByteArray parent = folderOf(folder);
        struct stat parentInfo;
        if (::stat(parent.constData(), &parentInfo) != 0 || parentInfo.st_dev != info.st_dev)
            break;
        folder = parent;
    }
    return folder;
}

// The trash at the top of a disk: "$topdir/.Trash/$uid" when "$topdir/.Trash"
// may be shared, otherwise "$topdir/.Trash-$uid", made when missing. Empty
// when neither can be had.
QByteArray uidName() { return QByteArray::number(quint64(::getuid())); }

// What "$topdir/.Trash" must be to be shared: a folder, no link, with the
// sticky bit, so that no user can take another's.
bool isSharedTrash(const QByteArray& folder)
{
    struct stat info;
    return ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX);
}

QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

QByteArray topdirTrash(const QByteArray& topdir)
{
    const QByteArray uid = uidName();
    const QByteArray shared = below(topdir, ".Trash");
    struct stat info;
    if (isSharedTrash(shared)) {
        const QByteArray mine = below(shared, uid);
        if (madeFolder(mine, 0700) == 0 && madeTrash(mine) == 0)
            return mine;
    }
    const QByteArray own = below(topdir, ".Trash-" + uid);
    if (madeFolder(own, 0700) == 0 && ::lstat(own.constData(), &info) == 0 && info.st_uid == ::getuid()
        && madeTrash(own) == 0)
        return own;
    return {};
}

Error cannotWrite(const QByteArray& trash, int error)
{
    return Error(QStringLiteral("Cannot write in the trash %1: %2").arg(shown(trash), systemReason(error)));
}

// A ".trashinfo" name must fit in a folder entry too: a long name is cut
// (never inside a character) before its extension.
QByteArray fitted(const QByteArray& stem, const QByteArray& rest)
{
    const qsizetype room = NAME_MAX - infoSuffix.size() - rest.size();
    if (stem.size() <= room)
        return stem + rest;
    qsizetype cut = std::max<qsizetype>(room, 1);
    while (cut > 1 && (uchar(stem[cut]) & 0xC0) == 0x80)
        --cut;
    return stem.left(cut) + rest;
}

// The name a file gets in the trash at the given attempt: its own, then
// numbered, then with a random part once the numbers are taken.
QByteArray nameInTrash(const QByteArray& name, int attempt)
{
    const qsizetype dot = name.lastIndexOf('.');
    const bool extension = dot > 0 && name.size() - dot <= 16;
    const QByteArray stem = extension ? name.left(dot) : name;
    const QByteArray suffix = extension ? name.mid(dot) : QByteArray();
    if (attempt == 0)
        return fitted(stem, suffix);
    const QByteArray number = attempt < 10 ? QByteArray::number(attempt + 1)
                                           : QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    return fitted(stem, '.' + number + suffix);
}

// Writes all of bytes; returns 0 or errno.
int writtenAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        done += written;
    }
    return 0;
}

} // namespace

std::optional<TrashPlace> TrashPlace::ofFile(const QByteArray& path)
{
    const QByteArray files = "/files";
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    if (slash < 0 || !path.left(slash).endsWith(files) || name.isEmpty() || name == "." || name == "..")
        return std::nullopt;
    const QByteArray trash = path.left(slash - files.size());
    if (!trash.startsWith('/'))
        return std::nullopt;
    return TrashPlace{trash, name};
}

ScopedMountPoints::ScopedMountPoints(MountPointSeam seam) : previous_(std::move(mountPointSeam()))
{
    mountPointSeam() = std::move(seam);
}

ScopedMountPoints::~ScopedMountPoints() { mountPointSeam() = std::move(previous_); }

QByteArray Trash::mountPointOf(const QByteArray& folder)
{
    if (mountPointSeam()) {
        if (std::optional<QByteArray> point = mountPointSeam()(folder))
            return *point;
    }
    if (mountPoints_.empty())
        mountPoints_ = systemMountPoints();
    for (const QByteArray& point : mountPoints_) {
        if (point == "/" || folder == point || folder.startsWith(point + '/'))
            return point;
    }
    return topOfDevice(folder);
}

QByteArray Trash::trashFor(const QByteArray& folder)
{
    const QByteArray disk = mountPointOf(folder);
    if (const auto known = trashOfDisk_.find(disk); known != trashOfDisk_.end())
        return known->second;
    const QByteArray home = homeTrash();
    if (!homeDisk_)
        homeDisk_ = mountPointOf(nearestResolved(home));
    QByteArray trash;
    if (disk == *homeDisk_) {
        // The user's own trash, and the folders it lies in, are made as the
        // data folders are: for the user alone.
        QByteArray made;
        int error = 0;
        for (const QByteArray& part : home.split('/')) {
            if (part.isEmpty())
                continue;
            made += '/' + part;
            if (::mkdir(made.constData(), 0700) != 0 && errno != EEXIST)
                error = errno;
        }
        if (!error)
            error = isFolder(home) ? madeTrash(home) : ENOTDIR;
        if (error)
            throw cannotWrite(home, error);
        trash = home;
    } else {
        trash = topdirTrash(disk);
        if (trash.isEmpty())
            throw Error(QStringLiteral("%1 has no trash of its own").arg(shown(disk)));
    }
    trashOfDisk_[disk] = trash;
    return trash;
}

bool Trash::isTopOfDisk(const QByteArray& folder)
{
    char resolved[PATH_MAX];
    return ::realpath(folder.constData(), resolved) && mountPointOf(resolved) == resolved;
}

std::optional<QByteArray> Trash::holding(const QByteArray& place)
{
    const std::optional<TrashPlace> at = TrashPlace::ofFile(place);
    if (!at || !isFolder(at->trash))
        return std::nullopt;
    const QByteArray& trash = at->trash;
    struct stat info;
    struct stat home;
    if (::stat(trash.constData(), &info) == 0 && ::stat(homeTrash().constData(), &home) == 0
        && info.st_dev == home.st_dev && info.st_ino == home.st_ino)
        return trash;
    const QByteArray parent = folderOf(trash);
    if (nameOf(trash) == ".Trash-" + uidName() && isTopOfDisk(parent))
        return trash;
    if (nameOf(trash) == uidName() && nameOf(parent) == ".Trash" && isSharedTrash(parent)
        && isTopOfDisk(folderOf(parent)))
        return trash;
    return std::nullopt;
}

std::optional<QByteArray> trashFolderOf(const QByteArray& place) { return Trash().holding(place); }

TrashPlace Trash::reserve(const QByteArray& path)
{
    const QByteArray trash = trashFor(folderOf(path));
    const QByteArray info = "[Trash Info]\nPath=" + path.toPercentEncoding("/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    // Names are tried a bounded number of times: a full or strange trash
    // ends in a message, never in a loop.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const TrashPlace place{trash, nameInTrash(name, attempt)};
        const QByteArray infoPath = place.info();
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw cannotWrite(trash, errno);
        }
        struct stat taken;
        if (::lstat(place.file().constData(), &taken) == 0) {
            // A file without its description: the name is not free.
            ::close(fd);
            ::unlink(infoPath.constData());
            continue;
        }
        int error = writtenAll(fd, info);
        if (::close(fd) != 0 && !error)
            error = errno;
        if (error) {
            ::unlink(infoPath.constData());
            throw cannotWrite(trash, error);
        }
        unflushed_.insert(trash + "/info");
        return place;
    }
    throw Error(QStringLiteral("No free name for it in the trash %1").arg(shown(trash)));
}

void Trash::flush()
{
    for (const QByteArray& folder : unflushed_) {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // One flush of the disk for all the descriptions written there.
        const bool flushed = fd >= 0 && ::syncfs(fd) == 0 && ::fsync(fd) == 0;
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (!flushed)
            throw Error(QStringLiteral("Cannot flush the trash %1: %2").arg(shown(folderOf(folder)), systemReason(error)));
    }
    unflushed_.clear();
}

int moveIntoTrash(const QByteArray& path, const TrashPlace& place) { return renameNoReplace(path, place.file()); }

int takeBackFromTrash(const TrashPlace& place, const QByteArray& path)
{
    if (renameNoReplace(place.file(), path) != 0)
        return -1;
    releaseTrashPlace(place);
    return 0;
}

void releaseTrashPlace(const TrashPlace& place) { ::unlink(place.info().constData()); }

} // namespace fotarium
