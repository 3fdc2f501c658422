// What was learnt about files by reading them (content hashes, a picture's
// fingerprint), kept between runs in an SQLite file of our own beside the
// user's other caches (OwnSqliteFile), so that a second run reads only new or
// changed files. A fact counts only for the file exactly as it was: same
// device, inode, length, modification and change times. Losing the file
// loses nothing, and a cache that cannot be read or written never fails the
// work: it goes on without it and says why once. Nothing of the
// file is held in memory: it is read in one pass in the order of its keys,
// and written in one transaction.
#pragma once

#include "duplicates/ContentHash.h"
#include "duplicates/FileIdentity.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace fotarium {

class OwnSqliteFile;

struct PictureFacts {
    quint64 fingerprint = 0;
    int width = 0;  // full size, upright
    int height = 0;
};

// One file's row of the cache.
struct FileFacts {
    FileIdentity identity;
    std::optional<Hash128> headTail;
    std::optional<Hash128> content;
    std::optional<PictureFacts> picture;
    bool unreadablePicture = false; // decoding failed: not tried again until the file changes
};

// What each search learns: "Same Content ?" the hashes, "Similar ?" the
// picture's facts.
enum class FactKind { Content, Picture };

class FingerprintCache {
public:
    // Opens the cache file, making it (and its folder) when it is missing.
    // With an empty name the cache works in memory only.
    explicit FingerprintCache(const QString& fileName);
    ~FingerprintCache();
    FingerprintCache(const FingerprintCache&) = delete;
    FingerprintCache& operator=(const FingerprintCache&) = delete;

    // $XDG_CACHE_HOME/Fotarium/Fingerprints.db (~/.cache when unset).
    static QString defaultFileName();

    // Calls found(index, facts) for each of the count files whose facts are
    // known for the file exactly as it is now; fileAt gives each file packed,
    // its device numbered in devices.
    using FileAt = std::function<const PackedIdentity&(std::size_t index)>;
    void find(std::size_t count, const std::vector<quint64>& devices, const FileAt& fileAt,
              const std::function<void(std::size_t index, const FileFacts& facts)>& found);
    // Writes the facts of one kind of count files in one transaction, but
    // for those of which factsAt gives nothing. What the other kind knows of
    // a file stays while the file is as it was, and goes when it changed.
    using FactsAt = std::function<std::optional<FileFacts>(std::size_t index)>;
    void save(FactKind kind, std::size_t count, const FactsAt& factsAt);

    // Why the cache could not be used this run; empty when it could.
    const QString& problem() const;

    // $XDG_CACHE_HOME/Fotarium/ (~/.cache when unset), with a trailing "/".
    static QString cacheFolder();

private:
    sqlite3* db() const;

    std::unique_ptr<OwnSqliteFile> file_; // none when in memory only
};

} // namespace fotarium
