/*
 * Puts various things at the name of a FingerprintCache and checks whether the cache uses,
 * replaces or leaves them. The starting files are made with plain SQLite calls, one set of facts
 * is saved and looked up through the cache, and the outcome is read back from disk without it. The
 * message in problem() is checked along with the files, since a cache may be refused, or used
 * after a repair, and must say which.
 */
#include "duplicates/FingerprintCache.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace fotarium {
namespace {

// The cache's table as it stood in a file with no application id. The cases below combine it with
// version 2 and change one thing at a time, so it must match the layout the cache accepts as its
// own; otherwise they would be refused for the wrong reason.
const char* const LastUnmarkedTable =
    "CREATE TABLE files (device INTEGER NOT NULL, inode INTEGER NOT NULL,"
    " size INTEGER NOT NULL, modified INTEGER NOT NULL, changed INTEGER NOT NULL,"
    " headLow INTEGER, headHigh INTEGER, contentLow INTEGER, contentHigh INTEGER,"
    " fingerprint INTEGER, width INTEGER, height INTEGER, unreadable INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (device, inode)) WITHOUT ROWID";

// SQLite creates a missing file but not its folder, hence mkpath. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void makeSqlite(const QString& file, const QString& sql)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Reads the first column of the query's first row, or gives -1 when the file cannot be opened, the
// query fails or there is no row. Opening read-only keeps a missing file from being created by the
// check itself. Finalize and close accept null, so one exit serves each of these outcomes.
qint64 valueOf(const QString& file, const char* query)
{
    sqlite3* db = nullptr;
    qint64 value = -1;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// A missing or unreadable file gives the same empty result as an empty one, so callers that
// compare contents first make sure there were some.
QByteArray bytesOf(const QString& file)
{
    QFile reading(file);
    return reading.open(QIODevice::ReadOnly) ? reading.readAll() : QByteArray();
}

// One file's facts written and found again through the cache.
bool keepsFacts(FingerprintCache& cache)
{
    const FileIdentity identity{1, 2, 3, 4, 5};
    cache.save(FactKind::Content, 1, [&](std::size_t) { return FileFacts{identity, Hash128{6, 7}, {}, {}, false}; });
    const std::vector<quint64> devices{1};
    // The same file as identity in packed form: inode 2, the digest of times 4 and 5, and size 3
    // shifted above the device bits. Those bits stay 0, the place of device 1 in the devices list.
    const PackedIdentity packed{2, timesDigest(4, 5), quint64(3) << PackedIdentity::DeviceBits};
    // Stays false when the lookup never calls back. A row for the same file is not enough either:
    // the hash must be the 6, 7 just saved, which the rows planted by the cases below do not hold.
    bool found = false;
    cache.find(1, devices, [&](std::size_t) -> const PackedIdentity& { return packed; },
               [&](std::size_t, const FileFacts& facts) { found = facts.headTail == Hash128{6, 7}; });
    return found;
}

TEST(FingerprintCache, ChangesOnlyAFileOfItsOwn)
{
    struct Case {
        const char* what;
        std::function<void(const test::TempDir& dir, const QString& cache)> make; // what lies at the cache's name
        const char* otherFile;  // a file that must stay as it was, byte for byte
        const char* problem;    // said once; empty when the cache is used
    };
    const Case cases[] = {
        {"nothing yet", {}, nullptr, ""},
        {"a link to another program's SQLite file",
         [](const test::TempDir& dir, const QString& cache) {
             // The file behind the link has the cache's own layout and version, so the link itself
             // is the only ground for refusing it.
             makeSqlite(dir.path() + "theirs.db", QStringLiteral("%1; INSERT INTO files (device, inode, size, modified,"
                                                                  " changed) VALUES (1, 2, 3, 4, 5); PRAGMA user_version = 2")
                                                      .arg(LastUnmarkedTable));
             QDir().mkpath(dir.path() + "cache");
             ASSERT_EQ(::symlink(QFile::encodeName(dir.path() + "theirs.db").constData(), QFile::encodeName(cache).constData()), 0);
         },
         "theirs.db", "it is a symbolic link, not a file"},
        {"another program's file with a table named files",
         [](const test::TempDir&, const QString& cache) {
             makeSqlite(cache, "CREATE TABLE files (name TEXT); INSERT INTO files VALUES ('theirs')");
         },
         "cache/Fingerprints.db", "it is another program's SQLite file, left as it is"},
        {"our layout under another program's application id",
         [](const test::TempDir&, const QString& cache) {
             makeSqlite(cache, QStringLiteral("%1; PRAGMA user_version = 2; PRAGMA application_id = 1234").arg(LastUnmarkedTable));
         },
         "cache/Fingerprints.db", "it is another program's file (application id 1234), left as it is"},
        {"our layout with another table beside it",
         [](const test::TempDir&, const QString& cache) {
             // One table more than the layout has is enough to treat the file as foreign, though
             // the files table and the version both fit.
             makeSqlite(cache, QStringLiteral("%1; CREATE TABLE notes (text TEXT); PRAGMA user_version = 2").arg(LastUnmarkedTable));
         },
         "cache/Fingerprints.db", "it is another program's SQLite file, left as it is"},
        {"a fifo",
         [](const test::TempDir& dir, const QString& cache) {
             QDir().mkpath(dir.path() + "cache");
             ASSERT_EQ(::mkfifo(QFile::encodeName(cache).constData(), 0644), 0);
         },
         nullptr, "it is a fifo, not a file"},
        {"a folder", [](const test::TempDir& dir, const QString&) { dir.write("cache/Fingerprints.db/inside", "x"); },
         "cache/Fingerprints.db/inside", "it is a folder, not a file"},
        {"our cache before it was marked",
         [](const test::TempDir&, const QString& cache) {
             // With the right layout, version 2 and no application id, the file is taken over
             // without a message. It has no otherFile because it is expected to change: the checks
             // below want it marked.
             makeSqlite(cache, QStringLiteral("%1; INSERT INTO files (device, inode, size, modified, changed)"
                                              " VALUES (1, 2, 3, 4, 5); PRAGMA user_version = 2")
                                   .arg(LastUnmarkedTable));
         },
         nullptr, ""},
        {"our cache of another version",
         [](const test::TempDir&, const QString& cache) {
             // 1182027896 is 0x46745078, the id checked below, so this file is the cache's own and
             // may be remade. Its table older must be gone afterwards, as the schema may hold one
             // entry only.
             makeSqlite(cache, "CREATE TABLE older (x); PRAGMA user_version = 1; PRAGMA application_id = 1182027896");
         },
         nullptr, ""},
        {"its folder reached through a link",
         [](const test::TempDir& dir, const QString&) {
             // Only a link at the cache file's own name is refused; a linked folder on the way to
             // it is followed.
             QDir().mkpath(dir.path() + "elsewhere");
             ASSERT_EQ(::symlink(QFile::encodeName(dir.path() + "elsewhere").constData(),
                                 QFile::encodeName(dir.path() + "cache").constData()),
                       0);
         },
         nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        const QString name = dir.path() + "cache/Fingerprints.db";
        if (c.make)
            c.make(dir, name);
        const QString other = c.otherFile ? dir.path() + c.otherFile : QString();
        const QByteArray before = c.otherFile ? bytesOf(other) : QByteArray();
        {
            // The inner block ends the cache's life before its file is compared or opened by the
            // checks that follow.
            FingerprintCache cache(name);
            const bool used = keepsFacts(cache);
            if (*c.problem) {
                EXPECT_FALSE(used);
                // The whole message is compared. Passing both texts to one arg() call keeps a
                // percent sign in the folder's name from being taken as a place to fill.
                EXPECT_EQ(cache.problem().toStdString(),
                          QStringLiteral("The cache %1 is not used this time: %2").arg(name, c.problem).toStdString());
            } else {
                EXPECT_TRUE(used);
                EXPECT_EQ(cache.problem().toStdString(), "");
            }
        }
        if (c.otherFile) {
            // Guards the comparison below: had the file not been made, two empty results would
            // match and prove nothing.
            EXPECT_FALSE(before.isEmpty());
            EXPECT_EQ(bytesOf(other), before);
        }
        if (!*c.problem) {
            EXPECT_EQ(valueOf(name, "PRAGMA application_id"), 0x46745078); // "FtPx"
            EXPECT_EQ(valueOf(name, "SELECT count(*) FROM sqlite_schema"), 1);
            EXPECT_EQ(valueOf(name, "SELECT count(*) FROM files"), 1); // only the one just written
        }
    }
}

TEST(FingerprintCache, KeepsADamagedFileAsideAndMakesANewOne)
{
    const test::TempDir dir;
    // 4096 bytes of 'x' lack the header of an SQLite file, so the content cannot be read as a
    // database at all.
    const QByteArray damaged(4096, 'x');
    const QString name = dir.write("cache/Fingerprints.db", damaged);
    {
        FingerprintCache cache(name);
        // Unlike the refusals above, a message here does not mean the cache is off: it works on a
        // new file and tells of the damage as well.
        EXPECT_TRUE(keepsFacts(cache));
        EXPECT_TRUE(cache.problem().startsWith(QStringLiteral("The cache %1 was damaged (").arg(name)))
            << cache.problem().toStdString();
    }
    const QStringList aside = QDir(dir.path() + "cache").entryList({"Fingerprints.db.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(bytesOf(dir.path() + "cache/" + aside.front()), damaged);
    // Opened on the same name, the new file must be found sound, so the damage is reported once
    // and not at each start.
    FingerprintCache again(name);
    EXPECT_EQ(again.problem().toStdString(), "");
}

} // namespace
} // namespace fotarium
