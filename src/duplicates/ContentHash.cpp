#include "duplicates/ContentHash.h"

#include "core/RegularFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>
#include <xxhash.h>

namespace fotarium {

namespace {

constexpr std::size_t ReadChunk = std::size_t(SideBySideChunk);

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

// Fills as much of the buffer as the file holds from offset on, retrying
// short reads; -1 on a failed read.
ssize_t readFullAt(int fd, char* buffer, std::size_t count, qint64 offset)
{
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = ::pread(fd, buffer + filled, count - filled, off_t(offset + qint64(filled)));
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

// A worker's own buffers for reading side by side, made once: a comparison
// of files a few kB long must not zero a quarter of a megabyte each time.
char* readBuffer(std::size_t which)
{
    thread_local std::unique_ptr<char[]> buffers[MostSideBySide];
    if (!buffers[which])
        buffers[which] = std::make_unique_for_overwrite<char[]>(ReadChunk);
    return buffers[which].get();
}

struct FreeState {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

} // namespace

int FileReader::open(const FileToOpen& file, FileIdentity& opened) const
{
    // Never a plain open: a fifo put in a file's place since the survey
    // would keep the worker waiting for a writer.
    QString reason;
    if (file.folder >= 0)
        return openRegularDescriptorAt(file.folder, file.name, reason, &opened, true);
    return openRegularDescriptor(file.path, reason, &opened, true);
}

std::optional<Hash128> headTailHash(int fd, qint64 size)
{
    char buffer[2 * HeadTailBytes];
    if (size <= 2 * HeadTailBytes
        || !readAt(fd, buffer, HeadTailBytes, 0) || !readAt(fd, buffer + HeadTailBytes, HeadTailBytes, size - HeadTailBytes))
        return std::nullopt;
    return hashOf(XXH3_128bits(buffer, sizeof buffer));
}

bool readSideBySide(std::span<SideBySideFile> files, qint64 size, const std::atomic<bool>& cancelled)
{
    const std::size_t count = std::min(files.size(), MostSideBySide);
    const std::span<SideBySideFile> sides = files.first(count);
    // While a file holds the first's bytes, the first's hash is its own: it
    // is hashed only once it parts from the first, from a copy of the
    // first's hash of the bytes before.
    const bool hashing = std::any_of(sides.begin(), sides.end(), [](const SideBySideFile& file) { return file.hash; });
    std::unique_ptr<XXH3_state_t, FreeState> states[MostSideBySide];
    if (hashing) {
        states[0].reset(XXH3_createState());
        if (!states[0] || XXH3_128bits_reset(states[0].get()) != XXH_OK)
            return false;
    }
    bool ended[MostSideBySide] = {};
    for (std::size_t index = 0; index < count; ++index) {
        SideBySideFile& file = sides[index];
        file.content.reset();
        file.same = index > 0;
        file.failed = false;
        if (size > qint64(ReadChunk))
            ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    const auto anySame = [&] { return std::any_of(sides.begin() + 1, sides.end(), [](const SideBySideFile& file) { return file.same; }); };
    ssize_t got[MostSideBySide] = {};
    for (qint64 offset = 0;; offset += qint64(ReadChunk)) {
        if (cancelled.load(std::memory_order_relaxed))
            return false;
        bool wasSame[MostSideBySide] = {};
        bool read[MostSideBySide] = {};
        const bool firstNeeded = sides[0].hash || anySame();
        for (std::size_t index = 0; index < count; ++index) {
            SideBySideFile& file = sides[index];
            wasSame[index] = file.same;
            if (file.failed || ended[index] || !(index == 0 ? firstNeeded : file.same || file.hash))
                continue;
            const std::size_t wanted = std::size_t(std::min(qint64(ReadChunk), size - offset));
            got[index] = readFullAt(file.fd, readBuffer(index), wanted, offset);
            if (got[index] != ssize_t(wanted)) { // a failed read, or shorter than it was
                file.failed = true;
                file.same = false;
                continue;
            }
            ended[index] = offset + got[index] == size;
            read[index] = true;
        }
        if (std::none_of(read, read + count, [](bool any) { return any; }))
            break;
        for (std::size_t index = 1; index < count; ++index) {
            SideBySideFile& file = sides[index];
            if (!read[index])
                continue;
            const char* bytes = readBuffer(index);
            if (file.same)
                file.same = read[0] && got[index] == got[0] && std::memcmp(bytes, readBuffer(0), std::size_t(got[0])) == 0;
            if (file.same || !file.hash)
                continue;
            if (wasSame[index]) {
                states[index].reset(XXH3_createState());
                if (!states[index]) {
                    file.failed = true;
                    continue;
                }
                XXH3_copyState(states[index].get(), states[0].get());
            }
            XXH3_128bits_update(states[index].get(), bytes, std::size_t(got[index]));
        }
        if (hashing && read[0])
            XXH3_128bits_update(states[0].get(), readBuffer(0), std::size_t(got[0]));
    }
    for (std::size_t index = 0; index < count; ++index) {
        SideBySideFile& file = sides[index];
        if (file.hash && !file.failed)
            file.content = hashOf(XXH3_128bits_digest(states[file.same ? 0 : index].get()));
    }
    return true;
}

} // namespace fotarium
