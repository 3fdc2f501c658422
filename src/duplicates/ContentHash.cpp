#include "duplicates/ContentHash.h"

#include "core/RegularFile.h"

#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>
#include <xxhash.h>

namespace fotarium {

namespace {

constexpr std::size_t ReadChunk = 256 * 1024;

Hash128 hashOf(const XXH128_hash_t& hash)
{
    return {hash.low64, hash.high64};
}

// Reads exactly count bytes at offset, retrying short reads; false when the
// file ends sooner or a read fails.
bool readAt(int fd, char* buffer, std::size_t count, qint64 offset)
{
    while (count > 0) {
        const ssize_t got = ::pread(fd, buffer, count, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        count -= std::size_t(got);
        offset += got;
    }
    return true;
}

// Fills as much of the buffer as the file still holds; -1 on a failed read.
ssize_t readFull(int fd, char* buffer, std::size_t count)
{
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = ::read(fd, buffer + filled, count - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    return ssize_t(filled);
}

// A worker's own buffer for reading, made once: a comparison of two files
// a few kB long must not zero a quarter of a megabyte twice.
char* readBuffer(int which)
{
    thread_local std::unique_ptr<char[]> buffers[2];
    if (!buffers[which])
        buffers[which] = std::make_unique_for_overwrite<char[]>(ReadChunk);
    return buffers[which].get();
}

} // namespace

int FileReader::open(const QString& path) const
{
    // Never a plain open: a fifo put in a file's place since the survey
    // would keep the worker waiting for a writer.
    QString reason;
    const int fd = openRegularDescriptor(path, reason);
    if (fd >= 0)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

OpenFile::~OpenFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<Hash128> headTailHash(int fd, qint64 size)
{
    char buffer[2 * HeadTailBytes];
    if (size <= 2 * HeadTailBytes) {
        if (!readAt(fd, buffer, std::size_t(size), 0))
            return std::nullopt;
        return hashOf(XXH3_128bits(buffer, std::size_t(size)));
    }
    if (!readAt(fd, buffer, HeadTailBytes, 0) || !readAt(fd, buffer + HeadTailBytes, HeadTailBytes, size - HeadTailBytes))
        return std::nullopt;
    return hashOf(XXH3_128bits(buffer, sizeof buffer));
}

std::optional<Hash128> contentHash(int fd, qint64 size, const std::atomic<bool>& cancelled)
{
    XXH3_state_t* state = XXH3_createState();
    if (!state)
        return std::nullopt;
    XXH3_128bits_reset(state);
    char* buffer = readBuffer(0);
    qint64 total = 0;
    bool ok = ::lseek(fd, 0, SEEK_SET) == 0;
    while (ok && !cancelled.load(std::memory_order_relaxed)) {
        const ssize_t got = readFull(fd, buffer, ReadChunk);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        total += got;
        XXH3_128bits_update(state, buffer, std::size_t(got));
    }
    const Hash128 result = hashOf(XXH3_128bits_digest(state));
    XXH3_freeState(state);
    if (!ok || total != size || cancelled.load(std::memory_order_relaxed))
        return std::nullopt;
    return result;
}

std::optional<bool> sameBytes(int fdA, int fdB, const std::atomic<bool>& cancelled)
{
    if (::lseek(fdA, 0, SEEK_SET) != 0 || ::lseek(fdB, 0, SEEK_SET) != 0)
        return std::nullopt;
    char* a = readBuffer(0);
    char* b = readBuffer(1);
    while (!cancelled.load(std::memory_order_relaxed)) {
        const ssize_t gotA = readFull(fdA, a, ReadChunk);
        const ssize_t gotB = readFull(fdB, b, ReadChunk);
        if (gotA < 0 || gotB < 0)
            return std::nullopt;
        if (gotA != gotB || std::memcmp(a, b, std::size_t(gotA)) != 0)
            return false;
        if (gotA == 0)
            return true;
    }
    return std::nullopt;
}

} // namespace fotarium
