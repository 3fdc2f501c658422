// A prepared SQLite statement, finalized with its owner; binds, steps and
// reads columns, and turns every SQLite failure into a SqliteError.
#pragma once

#include <QByteArrayView>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace fotarium {

class Statement {
public:
    // Prepares sql on the connection; throws SqliteError when SQLite refuses it.
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, as in SQLite.
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, const QString& value); // a null QString binds NULL
    void bindNull(int index);

    // True while a row is ready; false once the statement has run to its end.
    bool step();
    // Ends the run (releasing any lock it holds) and clears the bindings.
    void reset();

    // Runs a statement that returns no rows, then resets it; returns the
    // number of rows it changed.
    int run();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    bool isText(int column) const;    // stored as text
    bool isInteger(int column) const; // stored as an integer
    qint64 int64At(int column) const;
    double doubleAt(int column) const;
    QString textAt(int column) const;
    // The column's UTF-8 bytes, valid until the next step or reset.
    QByteArrayView bytesAt(int column) const;

    const QString& sql() const { return sql_; }

private:
    [[noreturn]] void fail(int code) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
};

// Resets a statement when the scope ends, so that a statement left part-way
// by an exception never keeps a read transaction open (which would also hold
// back the commit of every later change on the connection).
class StatementReset {
public:
    explicit StatementReset(Statement& statement) : statement_(statement) {}
    ~StatementReset() { statement_.reset(); }
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    Statement& statement_;
};

} // namespace fotarium
