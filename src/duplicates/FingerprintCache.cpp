#include "duplicates/FingerprintCache.h"

#include "catalogue/SqliteError.h"
#include "catalogue/Statement.h"
#include "duplicates/OwnSqliteFile.h"

#include <QDir>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <span>
#include <vector>

namespace fotarium {

namespace {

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

void exec(sqlite3* db, const QString& sql)
{
    Statement statement(db, sql);
    while (statement.step()) {
    }
}

OwnFileLayout cacheLayout()
{
    OwnFileLayout layout;
    layout.what = QStringLiteral("The cache");
    layout.applicationId = ApplicationId;
    layout.version = CacheVersion;
    layout.create = {CreateTable};
    layout.unmarkedVersion = UnmarkedVersion;
    layout.unmarkedSchema = {QStringLiteral("table files ") + CreateTable};
    return layout;
}

} // namespace

FingerprintCache::FingerprintCache(const QString& fileName)
{
    if (!fileName.isEmpty())
        file_ = std::make_unique<OwnSqliteFile>(fileName, cacheLayout());
}

FingerprintCache::~FingerprintCache() = default;

const QString& FingerprintCache::problem() const
{
    static const QString none;
    return file_ ? file_->problem() : none;
}

sqlite3* FingerprintCache::db() const
{
    return file_ ? file_->db() : nullptr;
}

QString FingerprintCache::defaultFileName()
{
    return cacheFolder() + QStringLiteral("Fingerprints.db");
}

QString FingerprintCache::cacheFolder()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/Fotarium/");
}

void FingerprintCache::find(std::size_t count, const std::vector<quint64>& devices, const FileAt& fileAt,
                            const std::function<void(std::size_t index, const FileFacts& facts)>& found)
{
    sqlite3* const database = db();
    if (!database || count == 0)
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
        Statement rows(database, QStringLiteral("SELECT device, inode, size, modified, changed, headLow, headHigh,"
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
        file_->giveUp(error);
    }
}

void FingerprintCache::save(FactKind kind, std::size_t count, const FactsAt& factsAt)
{
    sqlite3* const database = db();
    if (!database || count == 0)
        return;
    const bool content = kind == FactKind::Content;
    try {
        exec(database, QStringLiteral("BEGIN IMMEDIATE"));
        Statement insert(database, content ? upsert(ContentColumns, PictureColumns) : upsert(PictureColumns, ContentColumns));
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
        exec(database, QStringLiteral("COMMIT"));
    } catch (const Error& error) {
        sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
        file_->giveUp(error);
    }
}

} // namespace fotarium
