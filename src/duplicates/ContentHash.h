// Reading files for their content: a 128-bit hash of the first and last
// bytes, and of all bytes read side by side with a byte-for-byte comparison. The reads go through a
// small seam so that tests can count which files were opened.
#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <span>

namespace fotarium {

struct FileIdentity;

struct Hash128 {
    quint64 low = 0;
    quint64 high = 0;
    friend bool operator==(const Hash128&, const Hash128&) = default;
};

// The head and the tail read for the first look at a file's content.
constexpr qint64 HeadTailBytes = 4096;

// How much of each file readSideBySide reads at a time. A file no longer
// than this is read whole at once: the calls to read its head and tail
// would cost more than the rest of its bytes.
constexpr qint64 SideBySideChunk = 256 * 1024;

// A file to open: its whole path and, when its folder is open already, the
// folder's descriptor and the file's name in it, which spare the system
// walking the whole path again.
struct FileToOpen {
    explicit FileToOpen(const QString& whole) : path(whole) {}
    FileToOpen(const QString& whole, int in, const char* entry) : path(whole), folder(in), name(entry) {}
    const QString& path;
    int folder = -1;
    const char* name = nullptr;
};

// Opens files for reading.
class FileReader {
public:
    virtual ~FileReader() = default;
    // A descriptor open for reading, or -1, and in opened the identity of
    // the file it reaches; only a regular file is opened, never in a way that
    // could block, and reading it leaves its access time as it was.
    virtual int open(const FileToOpen& file, FileIdentity& opened) const;
};

// XXH3-128 of the first and the last HeadTailBytes of a file of this size,
// longer than both together. Nothing when a read fails or comes up short.
std::optional<Hash128> headTailHash(int fd, qint64 size);
// One of the files that readSideBySide reads.
struct SideBySideFile {
    int fd = -1;
    bool hash = false;              // whether all its bytes are to be hashed
    std::optional<Hash128> content; // XXH3-128 of all its bytes, when asked and read whole
    bool same = false;              // holds exactly the first file's bytes; never set on the first
    bool failed = false;            // a read failed, or the file ended before the size given
};

// The most files readSideBySide takes at once, the first included.
constexpr std::size_t MostSideBySide = 9;

// Reads the first size bytes of files of that size side by side, a chunk of
// each in turn, so that each file is read once for both its hash and its
// comparison with the first: a file is read no further than it must be
// (its hash asked, or its bytes still the first's), the first no further
// than a file still like it. Bytes beyond the size are not looked for: the
// caller has just found the file of this size as it opened it, and one
// that grows since has moved its change time. False, with nothing known,
// when cancelled is set part way (a large file takes seconds: closing the
// window must not wait).
bool readSideBySide(std::span<SideBySideFile> files, qint64 size, const std::atomic<bool>& cancelled);

} // namespace fotarium
