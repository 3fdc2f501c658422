#include "deleting/PictureFileDeleter.h"

#include "core/DataPaths.h"
#include "core/Error.h"
#include "core/FileIdentity.h"
#include "deleting/DeleteJournal.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {

namespace {

// A path split at its last "/" into folder and name; the folder resolved
// through every link on the way, the name left as it is.
struct SplitPath {
    QByteArray folder;  // canonical, without a trailing "/" (except "/")
    QByteArray name;
    int error = 0;      // errno when the folder cannot be resolved
};

SplitPath splitCanonical(const QByteArray& path)
{
    SplitPath split;
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    split.name = path.mid(slash + 1);
    char resolved[PATH_MAX];
    if (!::realpath(folder.constData(), resolved)) {
        split.error = errno;
        return split;
    }
    split.folder = resolved;
    return split;
}

QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// A NUL would cut the path short at the system call, which would then act on
// another file; a relative path depends on where the program was started.
bool namesOneFile(const QString& file)
{
    return file.startsWith(QLatin1Char('/')) && !file.contains(QChar(0));
}

PictureFileDeleter::Target refused(const QString& reason)
{
    PictureFileDeleter::Target target;
    target.outcome = PictureFileDeleter::Outcome::Refused;
    target.reason = reason;
    return target;
}

PictureFileDeleter::Target missing()
{
    PictureFileDeleter::Target target;
    target.outcome = PictureFileDeleter::Outcome::Missing;
    return target;
}

} // namespace

QByteArray PictureFileDeleter::Target::path() const { return joined(folder, name); }

PictureFileDeleter::Resolved PictureFileDeleter::resolve(const QString& place, bool folder)
{
    QByteArray path = QFile::encodeName(place);
    while (folder && path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const SplitPath split = splitCanonical(path);
    Resolved resolved;
    // A place whose folder cannot be resolved cannot be reached by a record
    // either; its plain path still counts.
    resolved.canonicalPath = split.error ? path : joined(split.folder, split.name);
    struct stat info;
    if (::lstat(resolved.canonicalPath.constData(), &info) == 0)
        resolved.ids.push_back({info.st_dev, info.st_ino});
    // A link at the place protects what it leads to as well: that is the
    // file the program reads and writes.
    if (::stat(resolved.canonicalPath.constData(), &info) == 0) {
        const Id target{info.st_dev, info.st_ino};
        if (resolved.ids.empty() || resolved.ids.front() != target)
            resolved.ids.push_back(target);
        char canonical[PATH_MAX];
        if (::realpath(resolved.canonicalPath.constData(), canonical))
            resolved.targetPath = canonical;
    }
    return resolved;
}

PictureFileDeleter::PictureFileDeleter(const QStringList& protectedFiles, const QStringList& protectedFolders,
                                       const QStringList& protectedPrefixes)
{
    for (const QString& file : protectedFiles)
        files_.push_back(resolve(file, false));
    for (const QString& folder : protectedFolders)
        folders_.push_back(resolve(folder, true));
    for (const QString& prefix : protectedPrefixes) {
        const qsizetype slash = prefix.lastIndexOf(QLatin1Char('/'));
        Resolved folder = resolve(slash <= 0 ? QStringLiteral("/") : prefix.left(slash), true);
        folder.namePrefix = QFile::encodeName(prefix.mid(slash + 1));
        prefixes_.push_back(folder);
    }
}

namespace {

// The catalogue as named, and the file a link there leads to, which is where
// SQLite keeps its journal files.
QStringList catalogueNames(const QString& catalogue)
{
    QStringList names{catalogue};
    const QString target = QFileInfo(catalogue).canonicalFilePath();
    if (!target.isEmpty() && target != QFileInfo(catalogue).absoluteFilePath())
        names << target;
    return names;
}

} // namespace

QStringList PictureFileDeleter::catalogueFiles(const QString& catalogue)
{
    QStringList files;
    for (const QString& name : catalogueNames(catalogue)) {
        const QString journal = DeleteJournal::fileName(name);
        files << name << name + QStringLiteral("-wal") << name + QStringLiteral("-shm")
              << name + QStringLiteral("-journal") << name + QStringLiteral("-lock") << journal
              << journal + QStringLiteral(".unreadable");
    }
    return files;
}

QStringList PictureFileDeleter::cataloguePrefixes(const QString& catalogue)
{
    QStringList prefixes;
    for (const QString& name : catalogueNames(catalogue))
        prefixes << DeleteJournal::fileName(name);
    return prefixes;
}

PictureFileDeleter PictureFileDeleter::forCatalogue(const QString& catalogue)
{
    return PictureFileDeleter(catalogueFiles(catalogue), {}, cataloguePrefixes(catalogue));
}

PictureFileDeleter PictureFileDeleter::forProgram(const QString& catalogue, const QString& settings,
                                                 const QString& programFolder)
{
    const QStringList files = catalogueFiles(catalogue)
        << settings << QFileInfo(catalogue).absolutePath() << QFileInfo(settings).absolutePath();
    const QStringList folders{programFolder, programFolder + QStringLiteral("../share/fotarium/"), stateFolder(),
                              cacheFolder()};
    return PictureFileDeleter(files, folders, cataloguePrefixes(catalogue));
}

bool PictureFileDeleter::matches(const std::vector<Resolved>& places, const QByteArray& path, Id id)
{
    for (const Resolved& place : places) {
        if (place.canonicalPath == path || place.targetPath == path)
            return true;
        // The same file reached another way (a link, a hard link, a bind mount).
        if (std::find(place.ids.begin(), place.ids.end(), id) != place.ids.end())
            return true;
    }
    return false;
}

bool PictureFileDeleter::matchesPrefix(const std::vector<Resolved>& prefixes, const QByteArray& folder, Id folderId,
                                       const QByteArray& name)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const Resolved& prefix) {
        return name.startsWith(prefix.namePrefix) && matches({prefix}, folder, folderId);
    });
}

// A folder resolved and open, or why it could not be.
struct PictureFileDeleter::OpenFolders::Folder {
    SplitPath split; // its name empty
    int fd = -1;
    int error = 0;   // errno of the open() or fstat()
    struct stat info {};
};

struct PictureFileDeleter::OpenFolders::Folders {
    std::unordered_map<std::string, Folder> byName;
    ~Folders()
    {
        for (const auto& [name, folder] : byName) {
            if (folder.fd >= 0)
                ::close(folder.fd);
        }
    }
};

PictureFileDeleter::OpenFolders::OpenFolders() : folders_(std::make_unique<Folders>()) {}
PictureFileDeleter::OpenFolders::~OpenFolders() = default;

namespace {

// Resolves and opens the folder named by the part of path before its last
// "/" (the part the record names), keeping the name after it.
void openFolder(const QByteArray& path, SplitPath& split, int& fd, int& error, struct stat& info)
{
    split = splitCanonical(path);
    if (split.error)
        return;
    // Look inside the resolved folder, so that the checks concern the entry
    // that the folder holds now, whatever links led to it.
    fd = ::open(split.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        error = errno;
    else if (::fstat(fd, &info) != 0)
        error = errno;
}

} // namespace

PictureFileDeleter::Target PictureFileDeleter::examine(const QString& file) const
{
    OpenFolders folders;
    return examine(file, folders);
}

PictureFileDeleter::Target PictureFileDeleter::examine(const QString& file, OpenFolders& folders) const
{
    if (!namesOneFile(file))
        return refused(QStringLiteral("The record does not name exactly one file"));
    const QByteArray path = QFile::encodeName(file);
    const qsizetype slash = path.lastIndexOf('/');
    auto& byName = folders.folders_->byName;
    std::string folderName(path.constData(), size_t(slash + 1));
    // Descriptors are few: a command over many folders opens them anew
    // rather than run out.
    if (byName.size() >= OpenFolders::most && !byName.contains(folderName))
        folders.folders_ = std::make_unique<OpenFolders::Folders>();
    auto [at, fresh] = folders.folders_->byName.try_emplace(std::move(folderName));
    OpenFolders::Folder& folder = at->second;
    if (fresh)
        openFolder(path, folder.split, folder.fd, folder.error, folder.info);
    const SplitPath& split = folder.split;
    const QByteArray name = path.mid(slash + 1);
    if (split.error == ENOENT || split.error == ENOTDIR)
        return missing();
    if (split.error)
        return refused(systemReason(split.error));
    if (name.isEmpty() || name == "." || name == "..")
        return refused(systemReason(EISDIR));
    if (folder.fd < 0)
        // A name below a file names nothing that could exist.
        return folder.error == ENOTDIR || folder.error == ENOENT ? missing() : refused(systemReason(folder.error));
    if (folder.error)
        return refused(systemReason(folder.error));

    Target target;
    target.outcome = Outcome::Deletable;
    target.folder = split.folder;
    target.name = name;
    struct stat info;
    if (::fstatat(folder.fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        return error == ENOENT ? missing() : refused(systemReason(error));
    }
    if (S_ISDIR(info.st_mode))
        return refused(systemReason(EISDIR));
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return refused(QStringLiteral("Not a regular file"));
    const Id folderId{folder.info.st_dev, folder.info.st_ino};
    if (matches(files_, target.path(), {info.st_dev, info.st_ino}) || matches(folders_, split.folder, folderId)
        || matchesPrefix(prefixes_, split.folder, folderId, name))
        return refused(QStringLiteral("Fotarium's own file, never deleted"));
    const FileIdentity identity = identityOf(info);
    target.device = info.st_dev;
    target.inode = info.st_ino;
    target.size = identity.size;
    target.modifiedNs = identity.modifiedNs;
    return target;
}

} // namespace fotarium
