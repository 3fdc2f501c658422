#include "catalogue/Database.h"

#include "catalogue/SqliteError.h"
#include "catalogue/Statement.h"

#include <QFileInfo>
#include <sqlite3.h>

#include <unordered_map>

namespace fotarium {

namespace {

// Long enough to ride out another program's short write, short enough that a
// command on a locked catalogue fails promptly with "database is locked".
constexpr int BusyTimeoutMs = 500;

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

QString errorText(sqlite3* db, int code)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

Connection openConnection(const QString& fileName, Database::OpenMode mode)
{
    if (!QFileInfo::exists(fileName))
        throw SqliteError(SQLITE_CANTOPEN, QStringLiteral("The catalogue %1 does not exist.").arg(fileName));
    // One thread at a time uses the connection, so SQLite's own locking is not needed.
    const int flags = (mode == Database::OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &raw, flags, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK)
        throw SqliteError(rc, QStringLiteral("Cannot open the catalogue %1: %2").arg(fileName, errorText(raw, rc)));
    return db;
}

// SQLite reads the file only at the first statement, so this is also where a
// file that is not a database shows itself.
void checkForMyPics(sqlite3* db, const QString& fileName)
{
    bool found = false;
    try {
        Statement query(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'MyPics' COLLATE NOCASE"));
        found = query.step();
        query.reset();
    } catch (const SqliteError& e) {
        if (e.code() == SQLITE_NOTADB)
            throw SqliteError(e.code(), QStringLiteral("The file %1 is not an SQLite catalogue: %2").arg(fileName, e.message()));
        throw SqliteError(e.code(), QStringLiteral("Cannot read the catalogue %1: %2").arg(fileName, e.message()));
    }
    if (!found)
        throw SqliteError(SQLITE_ERROR, QStringLiteral("The catalogue %1 has no table MyPics.").arg(fileName));
}

void execOn(sqlite3* db, const QString& sql, const QString& fileName)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        throw SqliteError(rc, QStringLiteral("Cannot run \"%1\" on the catalogue %2: %3").arg(sql, fileName, text));
    }
}

} // namespace

struct Database::Cache {
    std::unordered_map<QString, std::unique_ptr<Statement>> statements;
};

Database::Database(const QString& fileName, OpenMode mode) : fileName_(fileName), cache_(std::make_unique<Cache>())
{
    Connection db = openConnection(fileName, mode);
    sqlite3_busy_timeout(db.get(), BusyTimeoutMs);
    checkForMyPics(db.get(), fileName);
    // A commit per record then costs no disk flush in WAL mode; this is the
    // only setting the program makes on the connection.
    execOn(db.get(), QStringLiteral("PRAGMA synchronous = NORMAL"), fileName);
    db_ = db.release();
}

Database::~Database()
{
    cache_.reset(); // every statement is finalized before the connection closes
    sqlite3_close_v2(db_);
}

Statement& Database::cached(const QString& sql)
{
    auto found = cache_->statements.find(sql);
    if (found == cache_->statements.end())
        found = cache_->statements.emplace(sql, std::make_unique<Statement>(db_, sql)).first;
    found->second->reset();
    return *found->second;
}

void Database::exec(const QString& sql) { execOn(db_, sql, fileName_); }

} // namespace fotarium
