// What tells one file from another, and a changed file from the same file as
// it was: device and inode, length, and the times of the last change. Both the
// searches for duplicates and deleting need it.
#pragma once

#include <QString>

#include <optional>

struct stat;

namespace fotarium {

struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0; // modification time, nanoseconds since the epoch
    qint64 changedNs = 0;  // status change time (a rename or a touch of the times moves it)

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;

    // Whether other is this file, here or as another mount shows it: the same
    // device and inode, or, on another device (a network or FUSE file system
    // that shows a local disk's file again), the same inode, length and
    // modification time to the nanosecond.
    bool isSameFileAs(const FileIdentity& other) const
    {
        return inode == other.inode
            && (device == other.device || (size == other.size && modifiedNs == other.modifiedNs));
    }
};

// What a stat() call told, whatever kind of file it is.
FileIdentity identityOf(const struct stat& info);

// The identity of a regular file, following links; nothing when it is
// missing, cannot be reached, or is no regular file.
std::optional<FileIdentity> identifyFile(const QString& path);
std::optional<FileIdentity> identifyOpenFile(int fd);

} // namespace fotarium
