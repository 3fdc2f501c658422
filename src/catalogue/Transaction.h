// One write transaction on the catalogue, rolled back unless committed: the
// changes of a command that must land together or not at all.
#pragma once

namespace fotarium {

class Database;

class Transaction {
public:
    enum class Durability {
        Normal, // the connection's synchronous=NORMAL
        Full,   // synchronous=FULL for this commit: it survives a power cut
    };

    // Takes the write lock at once (BEGIN IMMEDIATE), so that nothing another
    // program writes can come between the reads and the writes inside it.
    // Throws SqliteError, with nothing changed, when the catalogue is locked.
    explicit Transaction(Database& database, Durability durability = Durability::Normal);
    // Rolls back when commit() did not succeed.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws SqliteError when SQLite refuses the commit; the transaction is
    // then rolled back when the object goes, so that what the caller undoes
    // beside the catalogue is undone while the write lock is still held.
    void commit();

private:
    void rollback() noexcept;
    void restoreSynchronous() noexcept;

    Database& db_;
    Durability durability_;
    bool open_ = false;
};

} // namespace fotarium
