// The desktop's trash, laid out as the freedesktop.org Trash standard
// says: the user's own trash ($XDG_DATA_HOME/Trash) for files on its disk,
// otherwise the trash at the top of the file's own disk ("$topdir/.Trash/$uid"
// or "$topdir/.Trash-$uid"). A place there is reserved first, by writing its
// ".trashinfo" under a name nothing else has, so that it can be noted before
// the file moves; the file then moves by a rename, never by a copy.
#pragma once

#include <QByteArray>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace fotarium {

// A place in a trash: "<trash>/files/<name>", described by
// "<trash>/info/<name>.trashinfo".
struct TrashPlace {
    QByteArray trash; // without a trailing "/"
    QByteArray name;

    QByteArray file() const { return trash + "/files/" + name; }
    QByteArray info() const { return trash + "/info/" + name + ".trashinfo"; }
    // The place whose file is at path, or nothing when path is not of that form.
    static std::optional<TrashPlace> ofFile(const QByteArray& path);
};

// Where the disk that holds a resolved folder is mounted, for tests that play
// a disk of its own; nothing leaves the answer to the system. Replaced for the
// life of the object.
using MountPointSeam = std::function<std::optional<QByteArray>(const QByteArray& folder)>;
class ScopedMountPoints {
public:
    explicit ScopedMountPoints(MountPointSeam seam);
    ~ScopedMountPoints();
    ScopedMountPoints(const ScopedMountPoints&) = delete;
    ScopedMountPoints& operator=(const ScopedMountPoints&) = delete;

private:
    MountPointSeam previous_;
};

// The trashes of one command: each disk's is looked for once.
class Trash {
public:
    // The trash folder that holds place when place is "<trash>/files/<name>"
    // in a trash that files are moved to: the user's own, or
    // "<topdir>/.Trash/<uid>" (".Trash" a folder, no link, with the sticky
    // bit) or "<topdir>/.Trash-<uid>" at the top of a disk; nothing otherwise.
    // Its ".trashinfo" is not looked at.
    std::optional<QByteArray> holding(const QByteArray& place);

    // Finds the trash for the file at path (its folder resolved through its
    // links) and reserves a place there for it. Throws Error, with the words
    // the user reads, when its disk has no trash or the trash cannot be
    // written; nothing is left behind then.
    TrashPlace reserve(const QByteArray& path);

    // Flushes the ".trashinfo" files reserved so far to the disk. Throws Error.
    void flush();

private:
    QByteArray trashFor(const QByteArray& folder);
    QByteArray mountPointOf(const QByteArray& folder);
    bool isTopOfDisk(const QByteArray& folder);

    std::vector<QByteArray> mountPoints_; // read once, longest first
    std::map<QByteArray, QByteArray> trashOfDisk_;
    std::optional<QByteArray> homeDisk_;
    std::set<QByteArray> unflushed_;
};

// The same, for a place alone.
std::optional<QByteArray> trashFolderOf(const QByteArray& place);

// Moves the file into its reserved place, never over another file and never
// to another disk; returns 0 or -1 with errno set, as rename() does.
int moveIntoTrash(const QByteArray& path, const TrashPlace& place);

// Puts a file back from the trash (never over another file) and drops its
// ".trashinfo"; returns 0 or -1 with errno set, as rename() does.
int takeBackFromTrash(const TrashPlace& place, const QByteArray& path);

// Drops the ".trashinfo" of a place whose file never went there.
void releaseTrashPlace(const TrashPlace& place);

} // namespace fotarium
