/*
 * Turns a failed start into a message that names the cause. catalogueStartError asks
 * diagnoseCatalogue, which checks the path, the first bytes and the folder, and only then lets
 * databaseCause open the file through SQLite, read-only. The first check that fails decides the
 * cause, so each later one can rely on those before it. An empty cause means that nothing was
 * found, and the caller's own error text is shown instead.
 */
#include "catalogue/CatalogueProblem.h"

#include "catalogue/Field.h"
#include "core/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>

#include <memory>
#include <unistd.h>

namespace fotarium {

namespace {

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// Runs a query on a read-only connection; the rows' first column, or the
// SQLite code of the failure.
int firstColumn(sqlite3* db, const char* sql, QStringList& values)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        // SQLITE_DONE is the normal end of the rows; turning it into SQLITE_OK leaves callers a
        // single success code to test.
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    // Also right after a failed prepare: the statement is then null, and finalizing null does
    // nothing.
    sqlite3_finalize(statement);
    return rc;
}

QString databaseCause(const QString& fileName)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(fileName.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // SQLite usually hands back a connection even when opening fails, so it gets its owner before
    // the result is looked at.
    const std::unique_ptr<sqlite3, ConnectionCloser> db(raw);
    if (opened != SQLITE_OK)
        return QStringLiteral("SQLite cannot open it: %1.").arg(QString::fromUtf8(sqlite3_errstr(opened)));
    // A lock that is held briefly gets up to half a second to clear before SQLITE_BUSY is
    // reported.
    sqlite3_busy_timeout(raw, 500);
    QStringList tables;
    // SQLite ignores ASCII case in table names, so a table created as "mypics" counts too.
    const int rc = firstColumn(raw, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'MyPics' COLLATE NOCASE",
                               tables);
    if (rc == SQLITE_NOTADB)
        return QStringLiteral("It is not an SQLite database.");
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return QStringLiteral("Another program holds it locked; close that program and start again.");
    if (rc != SQLITE_OK)
        return QStringLiteral("SQLite cannot read it: %1.").arg(QString::fromUtf8(sqlite3_errmsg(raw)));
    if (tables.isEmpty())
        return QStringLiteral("It holds no table MyPics.");
    QStringList columns;
    firstColumn(raw, "SELECT name FROM pragma_table_info('MyPics')", columns);
    QStringList lacking;
    for (int i = 0; i < FieldCount; ++i) {
        const QString name = fieldName(Field(i));
        if (!columns.contains(name, Qt::CaseInsensitive))
            lacking << name;
    }
    // Without Path and Tag the text ends "lacks the columns Path, Tag."; without Tag alone, "lacks
    // the column Tag."
    if (!lacking.isEmpty())
        return QStringLiteral("Its table MyPics lacks the column%1 %2.")
            .arg(lacking.size() > 1 ? QStringLiteral("s") : QString(), lacking.join(QStringLiteral(", ")));
    return {};
}

} // namespace

CatalogueProblem diagnoseCatalogue(const QString& fileName)
{
    const PathKind kind = pathKind(fileName);
    if (kind == PathKind::Missing)
        return {true, QStringLiteral("It does not exist.")};
    if (kind != PathKind::Regular)
        return {false, QStringLiteral("It is %1, not a file.").arg(describeKind(kind))};
    QFile file;
    QString reason;
    if (!openRegularFile(fileName, file, reason))
        return {false, QStringLiteral("It cannot be read: %1.").arg(reason)};
    if (file.size() == 0)
        return {false, QStringLiteral("It is an empty file, not a catalogue.")};
    // The header's sixteenth byte is a zero, so the length is given explicitly. A file shorter
    // than that reads fewer bytes and fails the comparison as well.
    if (file.read(16) != QByteArrayView("SQLite format 3\0", 16))
        return {false, QStringLiteral("It is not an SQLite database.")};
    const QString folder = QFileInfo(fileName).absolutePath();
    // access() also tells a read-only file system and an immutable folder, which root meets too.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return {false, QStringLiteral("Its folder %1 may not be written, and SQLite keeps its journal files there.")
                           .arg(folder)};
    return {false, databaseCause(fileName)};
}

QString catalogueStartError(const QString& fileName, const QString& failure, const QString& setupCommand)
{
    const CatalogueProblem problem = diagnoseCatalogue(fileName);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the file name stays
    // as it is.
    QString message = QStringLiteral("Fotarium cannot open its catalogue %1:\n%2")
                          .arg(fileName, problem.cause.isEmpty() ? failure : problem.cause);
    if (problem.missing)
        message += QStringLiteral("\n\nMake the empty catalogue with:\n%1").arg(setupCommand);
    return message;
}

} // namespace fotarium
