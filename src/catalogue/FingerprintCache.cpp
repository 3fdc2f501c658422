/*
 * Keeps what was learnt about files in an SQLite table, so that a later run can find it again. The
 * constructor loads the whole table into facts_; find and remember then work in memory alone, and
 * save writes the entries remembered since the last save. A database error while opening, loading
 * or saving ends in giveUp, which closes the database and keeps the reason, while the facts in
 * memory stay usable.
 */
#include "catalogue/FingerprintCache.h"

#include "catalogue/SqliteError.h"
#include "catalogue/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

namespace fotarium {

namespace {

// Raised when the layout of the cache file changes; an older file is emptied.
constexpr int CacheVersion = 1;

// The order of the columns matters: save inserts by position without naming them. The primary key
// allows one row for each device and inode.
const QString CreateTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS files (device INTEGER NOT NULL, inode INTEGER NOT NULL,"
    " size INTEGER NOT NULL, modified INTEGER NOT NULL, changed INTEGER NOT NULL,"
    " headLow INTEGER, headHigh INTEGER, contentLow INTEGER, contentHigh INTEGER,"
    " fingerprint INTEGER, width INTEGER, height INTEGER, unreadable INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (device, inode))");

void exec(sqlite3* db, const QString& sql)
{
    Statement statement(db, sql);
    while (statement.step()) {
    }
}

// A hash takes two neighbouring columns, and counts as absent when either is null. SQLite integers
// are signed, so a half above the signed range is stored as a negative number and cast back
// unchanged: 2^64 - 1 is stored as -1.
std::optional<Hash128> hashAt(const Statement& row, int column)
{
    if (row.isNull(column) || row.isNull(column + 1))
        return std::nullopt;
    return Hash128{quint64(row.int64At(column)), quint64(row.int64At(column + 1))};
}

void bindHash(Statement& statement, int index, const std::optional<Hash128>& hash)
{
    if (!hash) {
        statement.bindNull(index);
        statement.bindNull(index + 1);
        return;
    }
    statement.bind(index, qint64(hash->low));
    statement.bind(index + 1, qint64(hash->high));
}

} // namespace

FingerprintCache::FingerprintCache(const QString& fileName) : fileName_(fileName)
{
    // Without a file name nothing is opened or loaded.
    if (fileName_.isEmpty())
        return;
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName_).constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the message and has to be
        // closed; giveUp does that.
        giveUp(QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)));
        return;
    }
    // Waits up to two seconds for a lock held by another connection before failing.
    sqlite3_busy_timeout(db_, 2000);
    try {
        load();
    } catch (const Error& error) {
        // Rows read before the error stay in facts_.
        giveUp(error.message());
    }
}

FingerprintCache::~FingerprintCache()
{
    sqlite3_close(db_);
}

QString FingerprintCache::defaultFileName()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative path counts as unset, since it would make the place of the cache depend on the
    // working directory.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/Fotarium/Fingerprints.db");
}

// Keeps the first reason only. With db_ null, a later save writes nothing, and the destructor's
// close does nothing.
void FingerprintCache::giveUp(const QString& reason)
{
    if (problem_.isEmpty())
        problem_ = QStringLiteral("The cache %1 is not used this time: %2").arg(fileName_, reason);
    sqlite3_close(db_);
    db_ = nullptr;
}

void FingerprintCache::load()
{
    Statement version(db_, QStringLiteral("PRAGMA user_version"));
    const int found = version.step() ? int(version.int64At(0)) : 0;
    // The read has to end first: SQLite refuses to drop a table while another statement on the
    // connection is still reading.
    version.reset();
    // A newly created file has version 0 and gets its table here as well. The version is written
    // last, so if this is cut short the next start does it again.
    if (found != CacheVersion) {
        exec(db_, QStringLiteral("DROP TABLE IF EXISTS files"));
        exec(db_, CreateTable);
        exec(db_, QStringLiteral("PRAGMA user_version = %1").arg(CacheVersion));
    }
    Statement rows(db_, QStringLiteral("SELECT device, inode, size, modified, changed, headLow, headHigh,"
                                       " contentLow, contentHigh, fingerprint, width, height, unreadable FROM files"));
    while (rows.step()) {
        FileFacts facts;
        facts.identity = {quint64(rows.int64At(0)), quint64(rows.int64At(1)), rows.int64At(2), rows.int64At(3),
                          rows.int64At(4)};
        facts.headTail = hashAt(rows, 5);
        facts.content = hashAt(rows, 7);
        // The fingerprint column stands for all three; save writes them together or leaves them
        // all null.
        if (!rows.isNull(9))
            facts.picture = PictureFacts{quint64(rows.int64At(9)), int(rows.int64At(10)), int(rows.int64At(11))};
        facts.unreadablePicture = rows.int64At(12) != 0;
        facts_[{facts.identity.device, facts.identity.inode}] = facts;
    }
}

// Finding the device and inode is not enough, as an inode number can pass to another file: the
// stored identity must equal the given one. The pointer leads into facts_, so a later remember for
// that file overwrites what it shows and forgetLoaded may end it.
const FileFacts* FingerprintCache::find(const FileIdentity& identity) const
{
    const auto found = facts_.find({identity.device, identity.inode});
    return found != facts_.end() && found->second.identity == identity ? &found->second : nullptr;
}

void FingerprintCache::remember(const FileFacts& facts)
{
    const FileKey key{facts.identity.device, facts.identity.inode};
    facts_[key] = facts;
    changed_.insert(key);
}

// Remembered facts not yet saved must stay, because save looks them up by key. After a save
// nothing is marked as changed, so everything goes. The rows in the database are not touched.
void FingerprintCache::forgetLoaded()
{
    std::erase_if(facts_, [&](const auto& entry) { return !changed_.contains(entry.first); });
    facts_.rehash(0);
}

void FingerprintCache::save()
{
    if (!db_ || changed_.empty()) {
        changed_.clear();
        return;
    }
    try {
        // Takes the write lock at the start, so waiting for another writer happens here. One
        // transaction stores all the rows or none.
        exec(db_, QStringLiteral("BEGIN IMMEDIATE"));
        Statement insert(db_, QStringLiteral("INSERT OR REPLACE INTO files VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (const FileKey& key : changed_) {
            const FileFacts& facts = facts_.at(key);
            insert.bind(1, qint64(facts.identity.device));
            insert.bind(2, qint64(facts.identity.inode));
            insert.bind(3, facts.identity.size);
            insert.bind(4, facts.identity.modifiedNs);
            insert.bind(5, facts.identity.changedNs);
            // Parameters count from 1, the columns read in load from 0; this fills 6 and 7.
            bindHash(insert, 6, facts.headTail);
            bindHash(insert, 8, facts.content);
            if (facts.picture) {
                insert.bind(10, qint64(facts.picture->fingerprint));
                insert.bind(11, qint64(facts.picture->width));
                insert.bind(12, qint64(facts.picture->height));
            } else {
                insert.bindNull(10);
                insert.bindNull(11);
                insert.bindNull(12);
            }
            insert.bind(13, qint64(facts.unreadablePicture));
            insert.run();
        }
        exec(db_, QStringLiteral("COMMIT"));
    } catch (const Error& error) {
        // Called directly so that a failing rollback, as when BEGIN itself failed, raises no
        // second error.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        giveUp(error.message());
    }
    // Also cleared after an error, as the database is closed by then.
    changed_.clear();
}

} // namespace fotarium
