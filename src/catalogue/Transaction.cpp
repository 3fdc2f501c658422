#include "catalogue/Transaction.h"

#include "catalogue/Database.h"
#include "catalogue/SqliteError.h"

#include <sqlite3.h>

namespace fotarium {

Transaction::Transaction(Database& database, Durability durability) : db_(database), durability_(durability)
{
    // SQLite refuses to change the safety level inside a transaction, so the
    // setting for this commit is made before it begins.
    if (durability_ == Durability::Full)
        db_.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    try {
        db_.exec(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (...) {
        restoreSynchronous();
        throw;
    }
    open_ = true;
}

Transaction::~Transaction()
{
    if (open_)
        rollback();
}

void Transaction::commit()
{
    db_.exec(QStringLiteral("COMMIT"));
    open_ = false;
    restoreSynchronous();
}

void Transaction::rollback() noexcept
{
    // A failed COMMIT may already have ended the transaction (SQLite rolls
    // back by itself after some errors): only roll back what is still open.
    if (!sqlite3_get_autocommit(db_.handle()))
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    open_ = false;
    restoreSynchronous();
}

void Transaction::restoreSynchronous() noexcept
{
    if (durability_ == Durability::Full)
        sqlite3_exec(db_.handle(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
}

} // namespace fotarium
