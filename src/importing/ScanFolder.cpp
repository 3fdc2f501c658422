#include "importing/ScanFolder.h"

#include "core/Error.h"
#include "importing/FileMask.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {

namespace {

// Names in the order a user reads them (letter case aside), with the bytes
// deciding between names that differ only in case, so the order never
// depends on the locale or on the file system.
bool nameBefore(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : int(c); };
        const int fa = fold(static_cast<unsigned char>(a[i]));
        const int fb = fold(static_cast<unsigned char>(b[i]));
        if (fa != fb)
            return fa < fb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

class FolderScanner {
public:
    FolderScanner(const QString& mask, bool subFolders) : mask_(mask), subFolders_(subFolders) {}

    // folderBytes and folderText both end with "/".
    void scan(const QByteArray& folderBytes, const QString& folderText, bool followLink)
    {
        std::vector<std::string> files;
        std::vector<std::string> folders;
        if (!readFolder(folderBytes, followLink, files, folders))
            return; // unreadable: passed over, the rest of the tree is still searched
        std::sort(files.begin(), files.end(), nameBefore);
        std::sort(folders.begin(), folders.end(), nameBefore);
        for (const std::string& name : files)
            found_.append(folderText + decoded(name));
        for (const std::string& name : folders) {
            const QByteArray bytes = folderBytes + QByteArray::fromStdString(name) + '/';
            scan(bytes, folderText + decoded(name) + QLatin1Char('/'), false);
        }
    }

    QStringList take() { return std::move(found_); }

private:
    static QString decoded(const std::string& name)
    {
        return QFile::decodeName(QByteArray::fromRawData(name.data(), qsizetype(name.size())));
    }

    // Reads a folder's entries and closes it again before any sub-folder is
    // searched, so a deep tree never holds more than one folder open.
    bool readFolder(const QByteArray& folderBytes, bool followLink,
                    std::vector<std::string>& files, std::vector<std::string>& folders) const
    {
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
        const int fd = ::open(folderBytes.constData(), flags);
        if (fd < 0)
            return false;
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return false;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            const size_t length = std::strlen(name);
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN)
                type = typeOf(fd, name, AT_SYMLINK_NOFOLLOW);
            if (type == DT_DIR) {
                if (subFolders_ && name[0] != '.')
                    folders.emplace_back(name, length);
            } else if ((type == DT_REG || type == DT_LNK) && mask_.matches(name, length)) {
                // A link is listed when it leads to a file; a linked folder is
                // neither listed nor searched.
                if (type == DT_REG || typeOf(fd, name, 0) == DT_REG)
                    files.emplace_back(name, length);
            }
        }
        ::closedir(dir);
        return true;
    }

    static unsigned char typeOf(int folderFd, const char* name, int statFlags)
    {
        struct stat info;
        if (::fstatat(folderFd, name, &info, statFlags) != 0)
            return DT_UNKNOWN;
        if (S_ISDIR(info.st_mode))
            return DT_DIR;
        if (S_ISREG(info.st_mode))
            return DT_REG;
        if (S_ISLNK(info.st_mode))
            return DT_LNK;
        return DT_UNKNOWN;
    }

    FileMask mask_;
    bool subFolders_;
    QStringList found_;
};

} // namespace

QString folderPrefix(const QString& folder)
{
    qsizetype end = folder.size();
    while (end > 0 && folder.at(end - 1) == QLatin1Char('/'))
        --end;
    return folder.left(end) + QLatin1Char('/');
}

QStringList ScanFolder(const QString& folder, const QString& mask, bool subFolders)
{
    if (folder.isEmpty())
        throw Error(QStringLiteral("No folder to search: the folder name is empty."));
    QDir().mkpath(folder); // when this fails, the folder cannot be read and nothing is found
    const QString prefix = folderPrefix(folder);
    FolderScanner scanner(mask, subFolders);
    scanner.scan(QFile::encodeName(prefix), prefix, true);
    return scanner.take();
}

} // namespace fotarium
