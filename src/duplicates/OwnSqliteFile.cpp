#include "duplicates/OwnSqliteFile.h"

#include "catalogue/SqliteError.h"
#include "catalogue/Statement.h"
#include "core/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>

namespace fotarium {

namespace {

bool isDamage(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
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

// Whether the file is ours of another version, or empty, and may be made
// anew; throws for another program's file, which is left as it is.
bool needsMakingAnew(const Holding& holding, const OwnFileLayout& layout)
{
    if (holding.applicationId == layout.applicationId)
        return holding.version != layout.version;
    if (holding.applicationId == 0 && holding.version == 0 && holding.schema.isEmpty())
        return true; // new
    if (holding.applicationId == 0 && !layout.unmarkedSchema.isEmpty() && holding.version == layout.unmarkedVersion
        && holding.schema == layout.unmarkedSchema)
        return true;
    if (holding.applicationId != 0)
        throw Error(QStringLiteral("it is another program's file (application id %1), left as it is")
                          .arg(holding.applicationId));
    throw Error(QStringLiteral("it is another program's SQLite file, left as it is"));
}

} // namespace

OwnSqliteFile::OwnSqliteFile(const QString& fileName, OwnFileLayout layout) : fileName_(fileName), layout_(std::move(layout))
{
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
        // What the file holds can always be found again, so a damaged file
        // is made anew rather than left aside on every run; the damaged file
        // is kept under another name, never deleted.
        QString damaged;
        if (!isDamage(error.code()) || (damaged = setAside()).isEmpty()) {
            giveUp(error.message());
            return;
        }
        try {
            open();
            problem_ = QStringLiteral("%1 %2 was damaged (%3): it is kept as %4, and a new one is made")
                           .arg(layout_.what, fileName_, error.message(), damaged);
        } catch (const Error& again) {
            giveUp(again.message());
        }
    } catch (const Error& error) {
        giveUp(error.message());
    }
}

OwnSqliteFile::~OwnSqliteFile()
{
    sqlite3_close(db_);
}

void OwnSqliteFile::open()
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

void OwnSqliteFile::prepare()
{
    // Looked at and made anew in one transaction, so that no other run sees
    // a half-made file, and no file of ours is ever without its mark.
    exec(db_, QStringLiteral("BEGIN"));
    try {
        const Holding holding = holdingOf(db_);
        if (needsMakingAnew(holding, layout_)) {
            for (const QString& table : holding.tables)
                exec(db_, QStringLiteral("DROP TABLE \"%1\"").arg(QString(table).replace(u'"', QStringLiteral("\"\""))));
            for (const QString& statement : layout_.create)
                exec(db_, statement);
            exec(db_, QStringLiteral("PRAGMA application_id = %1").arg(layout_.applicationId));
            exec(db_, QStringLiteral("PRAGMA user_version = %1").arg(layout_.version));
        }
        exec(db_, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

QString OwnSqliteFile::setAside()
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

void OwnSqliteFile::giveUp(const QString& reason)
{
    if (problem_.isEmpty())
        problem_ = QStringLiteral("%1 %2 is not used this time: %3").arg(layout_.what, fileName_, reason);
    sqlite3_close(db_);
    db_ = nullptr;
}

void OwnSqliteFile::giveUp(const Error& error)
{
    giveUp(error.message());
    // Found damaged part way through: this run goes on without it, the next makes it anew.
    if (const auto* sqlite = dynamic_cast<const SqliteError*>(&error); sqlite && isDamage(sqlite->code()))
        setAside();
}

} // namespace fotarium
