// What was learnt about files by reading them (content hashes, a picture's
// fingerprint), kept between runs in an SQLite file of our own beside the
// user's other caches, so that a second run reads only new or changed files.
// A fact counts only for the file exactly as it was: same device, inode,
// length, modification and change times. Losing the file loses nothing, and a
// cache that cannot be read or written never fails the work: it goes on
// without it and says why once.
#pragma once

#include "catalogue/ContentHash.h"
#include "catalogue/FileIdentity.h"

#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

struct sqlite3;

namespace fotarium {

struct PictureFacts {
    quint64 fingerprint = 0;
    int width = 0;  // full size, upright
    int height = 0;
};

struct FileFacts {
    FileIdentity identity;
    std::optional<Hash128> headTail;
    std::optional<Hash128> content;
    std::optional<PictureFacts> picture;
    bool unreadablePicture = false; // decoding failed: not tried again until the file changes
};

class FingerprintCache {
public:
    // Reads the whole cache file into memory, making it (and its folder) when
    // it is missing. With an empty name the cache works in memory only.
    explicit FingerprintCache(const QString& fileName);
    ~FingerprintCache();
    FingerprintCache(const FingerprintCache&) = delete;
    FingerprintCache& operator=(const FingerprintCache&) = delete;

    // $XDG_CACHE_HOME/Fotarium/Fingerprints.db (~/.cache when unset).
    static QString defaultFileName();

    // The facts of this file as it is now, or null when none are known.
    // Safe from many threads while nothing is remembered.
    const FileFacts* find(const FileIdentity& identity) const;
    // Keeps new facts, replacing what was known of the file; written by
    // save(). The facts remembered must be complete: a row is written whole.
    void remember(const FileFacts& facts);
    // Drops what was read from the file, once a search has taken what it
    // needs: a million files' facts need not be held twice.
    void forgetLoaded();
    // Writes what was remembered since the last save in one transaction.
    void save();

    // Why the cache could not be used this run; empty when it could.
    const QString& problem() const { return problem_; }

private:
    struct FileKey {
        quint64 device;
        quint64 inode;
        friend bool operator==(const FileKey&, const FileKey&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const FileKey& key) const { return std::hash<quint64>()(key.inode * 0x9E3779B97F4A7C15ull ^ key.device); }
    };
    void load();
    void giveUp(const QString& reason);

    QString fileName_;
    sqlite3* db_ = nullptr;
    QString problem_;
    std::unordered_map<FileKey, FileFacts, KeyHash> facts_;
    std::unordered_set<FileKey, KeyHash> changed_;
};

} // namespace fotarium
