#include "catalogue/CatalogueSetup.h"

#include "core/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {

namespace {

const char* const Schema =
    "PRAGMA journal_mode = WAL;"
    "CREATE TABLE MyPics (Ref INTEGER PRIMARY KEY NOT NULL, ID INTEGER, Name TEXT, Path TEXT, Tag TEXT,"
    " DateTime TEXT, Size REAL);";

void makeSchema(const QString& fileName)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char* message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, Schema, nullptr, nullptr, &message);
    const QString reason = QString::fromUtf8(message ? message : (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_free(message);
    // Closing the last connection folds the WAL file back into the database.
    const int closed = sqlite3_close(db);
    if (rc != SQLITE_OK || closed != SQLITE_OK)
        throw Error(QStringLiteral("Cannot make the catalogue %1: %2").arg(fileName, reason));
}

// Moves the finished file into place unless something is already there.
bool moveIntoPlace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int rc = renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL) {
        // File systems without RENAME_NOREPLACE: a hard link fails just as
        // surely when the name is taken.
        rc = link(source.constData(), target.constData());
    }
    if (rc == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throw Error(QStringLiteral("Cannot make the catalogue %1: %2").arg(to, systemReason(errno)));
}

} // namespace

bool createEmptyCatalogue(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.exists() || info.isSymLink())
        return false;
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot make the folder %1 for the catalogue.").arg(folder));
    // Built beside its place and moved there whole, so that a failure never
    // leaves a half-made catalogue, and a file that appeared meanwhile is kept.
    QTemporaryFile building(folder + QStringLiteral("/.fotarium-setup-XXXXXX"));
    if (!building.open())
        throw Error(QStringLiteral("Cannot make the catalogue %1: %2").arg(fileName, building.errorString()));
    building.close();
    makeSchema(building.fileName());
    // A temporary file is private to its owner; the catalogue gets the
    // permissions of any new file.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(QFile::encodeName(building.fileName()).constData(), 0666 & ~mask);
    return moveIntoPlace(building.fileName(), fileName);
}

} // namespace fotarium
