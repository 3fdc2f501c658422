// An SQLite file of our own in the user's cache folder (the fingerprint
// cache, the groups of the last searches): what it holds can always be found
// again, so it never fails the work. It is marked as ours by its SQLite
// application id. Only a regular file, or nothing, is opened at its name,
// never through a symbolic link (its folder may be reached through one); a
// link, fifo, device or folder there, or another program's SQLite file, is
// left exactly as it is and the file is not used. A file of ours of another
// version is made anew; a damaged file of ours is kept under another name
// (never deleted) and made anew. Why the file is not used is said once.
#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace fotarium {

class Error;

struct OwnFileLayout {
    QString what;               // how messages name it: "The cache", "The groups file"
    int applicationId = 0;
    int version = 0;            // user_version; another makes the file anew
    QStringList create;         // the statements that make its tables
    // The schema of an older version written before the mark, taken for ours
    // and made anew: "table <name> <sql>" per entry; empty for none.
    int unmarkedVersion = -1;
    QStringList unmarkedSchema;
};

class OwnSqliteFile {
public:
    // Opens the file, making it (and its folder) when it is missing.
    OwnSqliteFile(const QString& fileName, OwnFileLayout layout);
    ~OwnSqliteFile();
    OwnSqliteFile(const OwnSqliteFile&) = delete;
    OwnSqliteFile& operator=(const OwnSqliteFile&) = delete;

    // Null when the file is not used.
    sqlite3* db() const { return db_; }
    const QString& fileName() const { return fileName_; }
    // Why the file is not used (or was made anew) this run; empty when all is well.
    const QString& problem() const { return problem_; }

    // Stops using the file for this run; a damaged file of ours is set aside
    // so that the next run makes it anew.
    void giveUp(const Error& error);
    void giveUp(const QString& reason);

private:
    void open();
    void prepare();
    // Renames a damaged file of ours out of the way; its new name, or empty
    // when it cannot be.
    QString setAside();

    QString fileName_;
    OwnFileLayout layout_;
    QString openName_; // in the folder the name's folder resolves to
    sqlite3* db_ = nullptr;
    QString problem_;
};

} // namespace fotarium
