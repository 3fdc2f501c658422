// One connection to the catalogue file, open for the whole run. It never
// creates the file or changes its schema or journal mode.
#pragma once

#include <QString>
#include <memory>

struct sqlite3;

namespace fotarium {

class Statement;

class Database {
public:
    enum class OpenMode {
        ReadWrite, // the program's mode
        ReadOnly,  // for tools and tests that must not change the file
    };

    // Opens an existing catalogue for reading and writing (read-only when the
    // file is write-protected) and sets synchronous=NORMAL. Throws SqliteError,
    // whose text names the file, when the file is missing, is not an SQLite
    // file, or holds no MyPics table.
    explicit Database(const QString& fileName, OpenMode mode = OpenMode::ReadWrite);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& fileName() const { return fileName_; }
    sqlite3* handle() const { return db_; }

    // A prepared statement kept for the life of the connection, keyed by its
    // text; handed out reset, with no bindings.
    Statement& cached(const QString& sql);
    // Runs SQL that returns no rows.
    void exec(const QString& sql);

private:
    struct Cache;
    QString fileName_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Cache> cache_;
};

} // namespace fotarium
