#include "duplicates/FingerprintCache.h"

#include "catalogue/SqliteError.h"
#include "catalogue/Statement.h"
#include "core/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>

#include <algorithm>
#include <numeric>
#include <span>
#include <vector>

namespace fotarium {

namespace {

bool isDamage(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Marks the file as ours ("FtPx" in ASCII), so that a file of another program
// found at our name is told apart and never changed.
constexpr int ApplicationId = 0x46745078;

// Raised when the layout of the cache file changes; a cache of ours of
// another version is made anew.
constexpr int CacheVersion = 3;

// The last version written before the mark: a file without the mark is taken
// for ours only when it holds exactly that version's one table.
constexpr int UnmarkedVersion = 2;

// Without a rowid, the rows lie in the order of their keys: read in that
// order, they meet the files being looked up sorted the same way. (The
// unmarked version had this layout too.)
const QString Table = QStringLiteral(
    "files (device INTEGER NOT NULL, inode INTEGER NOT NULL,"
    " size INTEGER NOT NULL, modified INTEGER NOT NULL, changed INTEGER NOT NULL,"
    " headLow INTEGER, headHigh INTEGER, contentLow INTEGER, contentHigh INTEGER,"
    " fingerprint INTEGER, width INTEGER, height INTEGER, unreadable INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (device, inode)) WITHOUT ROWID");
const QString CreateTable = QStringLiteral("CREATE TABLE ") + Table;

struct Column {
    const char* name;
    const char* empty; // its value when nothing is known
};

const Column ContentColumns[] = {{"headLow", "NULL"}, {"headHigh", "NULL"}, {"contentLow", "NULL"}, {"contentHigh", "NULL"}};
const Column PictureColumns[] = {{"fingerprint", "NULL"}, {"width", "NULL"}, {"height", "NULL"}, {"unreadable", "0"}};

// Writes a row's identity and the columns of one kind; the other kind's
// columns keep their values while the file is as it was, and are emptied
// when it changed. (Column names in the update stand for the row's old values.)
QString upsert(std::span<const Column> own, std::span<const Column> other)
{
    QStringList names;
    QStringList updates{QStringLiteral("size = excluded.size"), QStringLiteral("modified = excluded.modified"),
                        QStringLiteral("changed = excluded.changed")};
    for (const Column& column : own) {
        names << QString::fromLatin1(column.name);
        updates << QStringLiteral("%1 = excluded.%1").arg(QString::fromLatin1(column.name));
    }
    for (const Column& column : other)
        updates << QStringLiteral("%1 = CASE WHEN size = excluded.size AND modified = excluded.modified"
                                  " AND changed = excluded.changed THEN %1 ELSE %2 END")
                       .arg(QString::fromLatin1(column.name), QString::fromLatin1(column.empty));
    return QStringLiteral("INSERT INTO files (device, inode, size, modified, changed, %1) VALUES (?,?,?,?,?,%2)"
                          " ON CONFLICT (device, inode) DO UPDATE SET %3")
        .arg(names.join(QStringLiteral(", ")), QStringLiteral("?,").repeated(qsizetype(own.size()) - 1) + u'?',
             updates.join(QStringLiteral(", ")));
}

void exec(sqlite3* db, const QString& sql)
{
    Statement statement(db, sql);
    while (statement.step()) {
    }
}

qint64 pragma(sqlite3* db, const char* name)
{
    Statement statement(db, QStringLiteral("PRAGMA %1").arg(QLatin1StringView(name)));
    return statement.step() ? statement.int64At(0) : 0;
}

// What a file at our name holds, read before anything is written to it.
struct Holding {
    qint64 applicationId = 0;
    qint64 version = 0;
    QStringList tables;          // the names of its tables
    QStringList schema;          // every entry's type, name and text
};

Holding holdingOf(sqlite3* db)
{
    Holding holding{pragma(db, "application_id"), pragma(db, "user_version"), {}, {}};
    Statement entries(db, QStringLiteral("SELECT type, name, sql FROM sqlite_schema"));
    while (entries.step()) {
        if (entries.textAt(0) == QLatin1StringView("table"))
            holding.tables << entries.textAt(1);
        holding.schema << entries.textAt(0) + u' ' + entries.textAt(1) + u' ' + entries.textAt(2);
    }
    return holding;
}

// Whether the file is a cache of ours of another version, or empty, and may
// be made anew; throws for another program's file, which is left as it is.
bool needsMakingAnew(const Holding& holding)
{
    if (holding.applicationId == ApplicationId)
        return holding.version != CacheVersion;
    if (holding.applicationId == 0 && holding.version == 0 && holding.schema.isEmpty())
        return true; // new
    if (holding.applicationId == 0 && holding.version == UnmarkedVersion
        && holding.schema == QStringList{QStringLiteral("table files ") + CreateTable})
        return true;
    if (holding.applicationId != 0)
        throw Error(QStringLiteral("it is another program's file (application id %1), left as it is")
                          .arg(holding.applicationId));
    throw Error(QStringLiteral("it is another program's SQLite file, left as it is"));
}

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
    if (fileName_.isEmpty())
        return;
    const QFileInfo info(fileName_);
    QDir().mkpath(info.absolutePath());
    // The folders may be reached through links (a ~/.cache kept on another
    // disk); the file itself never is.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty()) {
        giveUp(QStringLiteral("its folder cannot be made"));
        return;
    }
    openName_ = folder + u'/' + info.fileName();
    try {
        open();
    } catch (const SqliteError& error) {
        // What the cache holds can always be read again from the files, so a
        // damaged cache is made anew rather than left aside on every run;
        // the damaged file is kept under another name, never deleted.
        QString damaged;
        if (!isDamage(error.code()) || (damaged = setAside()).isEmpty()) {
            giveUp(error.message());
            return;
        }
        try {
            open();
            problem_ = QStringLiteral("The cache %1 was damaged (%2): it is kept as %3, and a new one is made")
                           .arg(fileName_, error.message(), damaged);
        } catch (const Error& again) {
            giveUp(again.message());
        }
    } catch (const Error& error) {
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
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/Fotarium/Fingerprints.db");
}

void FingerprintCache::open()
{
    // Only a regular file, or nothing, at our name: a link could lead to
    // another program's file, and a fifo or a device would block or worse.
    const QByteArray name = QFile::encodeName(openName_);
    struct stat before {};
    const bool existed = ::lstat(name.constData(), &before) == 0;
    if (existed && !S_ISREG(before.st_mode))
        throw Error(QStringLiteral("it is %1, not a file").arg(describeKind(entryKind(openName_))));
    const int rc = sqlite3_open_v2(name.constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error(reason); // not read yet: nothing says it is damaged
    }
    // SQLite reads nothing before the first statement: what it opened is
    // checked to be what was looked at.
    struct stat after {};
    if (::lstat(name.constData(), &after) != 0 || !S_ISREG(after.st_mode)
        || (existed && (after.st_dev != before.st_dev || after.st_ino != before.st_ino)))
        throw Error(QStringLiteral("it was replaced while it was opened"));
    sqlite3_busy_timeout(db_, 2000);
    prepare();
}

QString FingerprintCache::setAside()
{
    sqlite3_close(db_);
    db_ = nullptr;
    if (entryKind(openName_) != PathKind::Regular)
        return {};
    const QString damaged = QStringLiteral("%1.damaged-%2")
                                .arg(openName_, QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // Never over another file: rename(2) would replace one.
    if (QFileInfo::exists(damaged) || ::rename(QFile::encodeName(openName_).constData(), QFile::encodeName(damaged).constData()) != 0)
        return {};
    // A journal left beside it belongs to it, not to the new file.
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        const QString name = openName_ + QLatin1StringView(companion);
        if (entryKind(name) == PathKind::Regular)
            ::rename(QFile::encodeName(name).constData(), QFile::encodeName(damaged + QLatin1StringView(companion)).constData());
    }
    return damaged;
}

void FingerprintCache::giveUp(const QString& reason)
{
    if (problem_.isEmpty())
        problem_ = QStringLiteral("The cache %1 is not used this time: %2").arg(fileName_, reason);
    sqlite3_close(db_);
    db_ = nullptr;
}

void FingerprintCache::giveUp(const Error& error)
{
    giveUp(error.message());
    // Found damaged part way through: this run goes on without it, the next makes it anew.
    if (const auto* sqlite = dynamic_cast<const SqliteError*>(&error); sqlite && isDamage(sqlite->code()))
        setAside();
}

void FingerprintCache::prepare()
{
    // Looked at and made anew in one transaction, so that no other run sees
    // a half-made file, and no file of ours is ever without its mark.
    exec(db_, QStringLiteral("BEGIN"));
    try {
        const Holding holding = holdingOf(db_);
        if (needsMakingAnew(holding)) {
            for (const QString& table : holding.tables)
                exec(db_, QStringLiteral("DROP TABLE \"%1\"").arg(QString(table).replace(u'"', QStringLiteral("\"\""))));
            exec(db_, CreateTable);
            exec(db_, QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId));
            exec(db_, QStringLiteral("PRAGMA user_version = %1").arg(CacheVersion));
        }
        exec(db_, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void FingerprintCache::find(std::size_t count, const std::vector<quint64>& devices, const FileAt& fileAt,
                            const std::function<void(std::size_t index, const FileFacts& facts)>& found)
{
    if (!db_ || count == 0)
        return;
    // In the order of the rows: by device and inode, as SQLite's signed integers.
    auto key = [&](std::size_t index) {
        const PackedIdentity& file = fileAt(index);
        return std::pair(qint64(devices[file.device()]), qint64(file.inode));
    };
    std::vector<quint32> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return key(a) < key(b); });
    try {
        Statement rows(db_, QStringLiteral("SELECT device, inode, size, modified, changed, headLow, headHigh,"
                                           " contentLow, contentHigh, fingerprint, width, height, unreadable"
                                           " FROM files ORDER BY device, inode"));
        std::size_t next = 0;
        while (next < count && rows.step()) {
            const std::pair row(rows.int64At(0), rows.int64At(1));
            while (next < count && key(order[next]) < row)
                ++next;
            if (next == count || key(order[next]) != row)
                continue;
            FileFacts facts;
            facts.identity = {quint64(row.first), quint64(row.second), rows.int64At(2), rows.int64At(3), rows.int64At(4)};
            if (!fileAt(order[next]).isSameAs(facts.identity, devices))
                continue;
            facts.headTail = hashAt(rows, 5);
            facts.content = hashAt(rows, 7);
            if (!rows.isNull(9))
                facts.picture = PictureFacts{quint64(rows.int64At(9)), int(rows.int64At(10)), int(rows.int64At(11))};
            facts.unreadablePicture = rows.int64At(12) != 0;
            found(order[next], facts);
        }
    } catch (const Error& error) {
        giveUp(error);
    }
}

void FingerprintCache::save(FactKind kind, std::size_t count, const FactsAt& factsAt)
{
    if (!db_ || count == 0)
        return;
    const bool content = kind == FactKind::Content;
    try {
        exec(db_, QStringLiteral("BEGIN IMMEDIATE"));
        Statement insert(db_, content ? upsert(ContentColumns, PictureColumns) : upsert(PictureColumns, ContentColumns));
        for (std::size_t index = 0; index < count; ++index) {
            const std::optional<FileFacts> found = factsAt(index);
            if (!found)
                continue;
            const FileFacts& facts = *found;
            insert.bind(1, qint64(facts.identity.device));
            insert.bind(2, qint64(facts.identity.inode));
            insert.bind(3, facts.identity.size);
            insert.bind(4, facts.identity.modifiedNs);
            insert.bind(5, facts.identity.changedNs);
            if (content) {
                bindHash(insert, 6, facts.headTail);
                bindHash(insert, 8, facts.content);
            } else if (facts.picture) {
                insert.bind(6, qint64(facts.picture->fingerprint));
                insert.bind(7, qint64(facts.picture->width));
                insert.bind(8, qint64(facts.picture->height));
            } else {
                insert.bindNull(6);
                insert.bindNull(7);
                insert.bindNull(8);
            }
            if (!content)
                insert.bind(9, qint64(facts.unreadablePicture));
            insert.run();
        }
        exec(db_, QStringLiteral("COMMIT"));
    } catch (const Error& error) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        giveUp(error);
    }
}

} // namespace fotarium
