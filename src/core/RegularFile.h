// Opening a file for reading only when it is a regular file: a fifo, a socket,
// a device or a folder at a path that should name a file is refused at once,
// never opened in a way that could block or have side effects.
#pragma once

#include <QString>

class QFile;

namespace fotarium {
struct FileIdentity;
}

namespace fotarium {

// What is at path, following symbolic links.
enum class PathKind { Missing, Regular, Folder, Fifo, Socket, Device, Link, Other };
PathKind pathKind(const QString& path);
// What is at path itself: a symbolic link there is not followed (Link).
PathKind entryKind(const QString& path);

// "a folder", "a fifo", ... for a path that is not a regular file.
QString describeKind(PathKind kind);

// What an open descriptor reaches; Other when it cannot be looked at.
PathKind openFileKind(int fd);

// The reason given for what is not a regular file: "it is a fifo, not a file".
QString notAFile(PathKind kind);

// Opens path read-only into file when it is a regular file: looked at first,
// then opened without blocking (O_NONBLOCK) and looked at again through the
// open descriptor, so that a file swapped in between is caught too. On
// failure returns false and sets reason ("it is a fifo, not a file", or the
// system's reason); file stays closed.
bool openRegularFile(const QString& path, QFile& file, QString& reason);
// The same, giving the open descriptor (close-on-exec), or -1. What the open
// descriptor reaches is left in opened when given. With keepAccessTime,
// reading it leaves its access time as it was wherever the system allows
// that (to the file's owner and to root).
int openRegularDescriptor(const QString& path, QString& reason, FileIdentity* opened = nullptr, bool keepAccessTime = false);
// The same for name inside the folder open as folder (a descriptor from
// O_PATH will do), without walking the folder's path again; with AT_FDCWD,
// name is a path like any other.
int openRegularDescriptorAt(int folder, const char* name, QString& reason, FileIdentity* opened = nullptr,
                            bool keepAccessTime = false);

} // namespace fotarium
