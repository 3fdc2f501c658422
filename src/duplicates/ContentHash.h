// Reading files for their content: a 128-bit hash of the first and last
// bytes, of all bytes, and a byte-for-byte comparison. The reads go through a
// small seam so that tests can count which files were opened.
#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace fotarium {

struct Hash128 {
    quint64 low = 0;
    quint64 high = 0;
    friend bool operator==(const Hash128&, const Hash128&) = default;
};

// The head and the tail read for the first look at a file's content.
constexpr qint64 HeadTailBytes = 4096;

// Opens files for reading.
class FileReader {
public:
    virtual ~FileReader() = default;
    // A descriptor open for reading, or -1; only a regular file is opened,
    // and never in a way that could block.
    virtual int open(const QString& path) const;
};

// A descriptor closed with its owner.
class OpenFile {
public:
    OpenFile(const FileReader& reader, const QString& path) : fd_(reader.open(path)) {}
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_;
};

// XXH3-128 of the first and the last HeadTailBytes of a file of this size:
// of all its bytes when it is no longer than both together. Nothing when a
// read fails or comes up short.
std::optional<Hash128> headTailHash(int fd, qint64 size);
// XXH3-128 of exactly size bytes from the start; nothing when the file ends
// sooner or goes on (it changed) or a read fails, or when cancelled is set
// part way (a large file takes seconds: closing the window must not wait).
std::optional<Hash128> contentHash(int fd, qint64 size, const std::atomic<bool>& cancelled);
// Whether both files hold the same bytes, read from their starts; nothing
// when a read fails or cancelled is set part way.
std::optional<bool> sameBytes(int fdA, int fdB, const std::atomic<bool>& cancelled);

} // namespace fotarium
