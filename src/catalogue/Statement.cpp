/*
 * Runs one prepared SQLite statement: the constructor compiles it, the binds fill its parameters,
 * step() moves to the next row and the column readers look at that row. Failures to prepare, bind
 * or step are thrown with the connection's error text. A statement that has been stepped must be
 * reset before it is bound again.
 */
#include "catalogue/Statement.h"

#include "catalogue/SqliteError.h"

#include <sqlite3.h>

namespace fotarium {

Statement::Statement(sqlite3* db, const QString& sql) : db_(db), sql_(sql)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr);
    // A throwing constructor skips the destructor, but SQLite leaves stmt_ null on failure, so
    // there is nothing to finalize.
    if (rc != SQLITE_OK)
        fail(rc);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::fail(int code) const
{
    throw SqliteError(code, QString::fromUtf8(sqlite3_errmsg(db_)));
}

void Statement::bind(int index, qint64 value)
{
    if (const int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bind(int index, double value)
{
    if (const int rc = sqlite3_bind_double(stmt_, index, value); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bind(int index, const QString& value)
{
    // A null string and an empty one differ here: the first is stored as NULL, the second as a
    // text of no length.
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text dies when this
    // method returns.
    if (const int rc = sqlite3_bind_text(stmt_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindNull(int index)
{
    if (const int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK)
        fail(rc);
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is copied before the reset, which may replace the connection's error text.
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_reset(stmt_);
    throw SqliteError(rc, message);
}

void Statement::reset()
{
    // The result repeats the last step's error, which step() has reported.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::run()
{
    // Resets on the way out also when step() throws; the count of changes is read before that.
    StatementReset resetAfter(*this);
    while (step()) {
    }
    return sqlite3_changes(db_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

// Ask for the type before reading the column as text: after a conversion SQLite no longer defines
// the type.
bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

bool Statement::isText(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_TEXT; }

bool Statement::isInteger(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_INTEGER; }

qint64 Statement::int64At(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::doubleAt(int column) const { return sqlite3_column_double(stmt_, column); }

QString Statement::textAt(int column) const
{
    const QByteArrayView bytes = bytesAt(column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

QByteArrayView Statement::bytesAt(int column) const
{
    // The text must be fetched before its size, since this call may convert the value to UTF-8 and
    // the size then counts the converted bytes.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QByteArrayView(text, sqlite3_column_bytes(stmt_, column));
}

} // namespace fotarium
