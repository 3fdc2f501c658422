/*
 * Makes catalogue files for the tests and fills or reads them directly through the SQLite C
 * interface. A TempCatalogue takes the program's own database file name, creates an empty
 * catalogue there and then inserts its rows, if it has any. fillCatalogue needs the MyPics table
 * to exist already, while writeCatalogueWithoutTag creates one itself. These two and queryColumn
 * each open and close a connection of their own, so they share nothing but the file.
 */
#include "TempCatalogue.h"

#include "catalogue/CatalogueSetup.h"
#include "core/DataPaths.h"
#include "core/Error.h"

#include <sqlite3.h>

#include <numeric>
#include <random>

namespace fotarium::test {

namespace {

// SQLITE_DONE passes too, because that is how stepping an INSERT ends. The message comes from the
// connection's latest error, so check has to follow the call it judges directly.
void check(sqlite3* db, int rc, const char* doing)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw Error(QStringLiteral("Fixture: cannot %1: %2").arg(QLatin1String(doing), QString::fromUtf8(sqlite3_errmsg(db))));
}

// A null text is stored as NULL, but an empty one that is not null as an empty string.
void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    if (text.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    // bytes is gone before the statement is stepped, so SQLite is told to make its own copy.
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

} // namespace

void fillCatalogue(const QString& fileName, const std::vector<FixtureRow>& rows)
{
    sqlite3* db = nullptr;
    check(db, sqlite3_open_v2(fileName.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), "open the catalogue");
    sqlite3_stmt* insert = nullptr;
    try {
        // One transaction for all rows spares a commit per row and makes the filling all or
        // nothing.
        check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin");
        check(db, sqlite3_prepare_v2(db, "INSERT INTO MyPics (Ref, ID, Name, Path, Tag, DateTime, Size) VALUES (?, ?, ?, ?, ?, ?, ?)",
                                     -1, &insert, nullptr),
              "prepare");
        for (const FixtureRow& row : rows) {
            sqlite3_bind_int64(insert, 1, row.Ref);
            row.ID ? sqlite3_bind_int64(insert, 2, *row.ID) : sqlite3_bind_null(insert, 2);
            bindText(insert, 3, row.Name);
            bindText(insert, 4, row.Path);
            bindText(insert, 5, row.Tag);
            bindText(insert, 6, row.DateTime);
            row.Size ? sqlite3_bind_double(insert, 7, *row.Size) : sqlite3_bind_null(insert, 7);
            check(db, sqlite3_step(insert), "insert");
            // A stepped statement takes new values only after a reset. The reset keeps the old
            // bindings, so each round binds all seven columns, with null for an absent value.
            sqlite3_reset(insert);
        }
        check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    } catch (const Error&) {
        // The statement goes first, since sqlite3_close refuses a connection that still has one.
        // Closing then rolls back an open transaction. insert may still be null here, which
        // finalising accepts.
        sqlite3_finalize(insert);
        sqlite3_close(db);
        throw;
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

std::vector<FixtureRow> realisticRows(int count)
{
    // The fixed seed repeats the same rows on each run with the same standard library. Everything
    // below draws from this one generator, so adding or moving a draw changes the rows after it.
    std::mt19937 random(20140712);
    const auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Folder 17, for example, is "/home/user/Pictures/2012/Birthday 17/".
    std::vector<QString> folders;
    static const char* const events[] = {"Holiday", "Birthday", "Garden", "Wedding", "Trip", "Family", "Snow", "Beach"};
    for (int i = 0; i < 400; ++i)
        folders.push_back(QStringLiteral("/home/user/Pictures/%1/%2 %3/").arg(2010 + i % 15).arg(QLatin1String(events[i % 8])).arg(i));
    // Refs are 1 to count, each used once, shuffled so that insertion order is not key order.
    std::vector<qint64> refs(static_cast<std::size_t>(count));
    std::iota(refs.begin(), refs.end(), 1);
    std::shuffle(refs.begin(), refs.end(), random);

    std::vector<FixtureRow> rows;
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        FixtureRow row;
        row.Ref = refs[std::size_t(i)];
        // Blocks of 2000 rows share an ID: rows 0 to 1999 get 1, row 2000 gets 2.
        row.ID = 1 + i / 2000;
        row.Path = folders[std::size_t(between(0, int(folders.size()) - 1))];
        // Camera counters wrap, so names repeat across folders.
        row.Name = between(0, 3) == 0 ? QStringLiteral("DSC%1.jpg").arg(between(0, 99999), 5, 10, QLatin1Char('0'))
                                      : QStringLiteral("IMG_%1.JPG").arg(between(0, 9999), 4, 10, QLatin1Char('0'));
        const QDate date = QDate(2010, 1, 1).addDays(between(0, 15 * 365));
        // About one row in a hundred has a date without a time.
        row.DateTime = between(0, 99) == 0
                           ? date.toString(QStringLiteral("yyyy-MM-dd"))
                           : QStringLiteral("%1 %2:%3:%4.%5")
                                 .arg(date.toString(QStringLiteral("yyyy-MM-dd")))
                                 .arg(between(0, 23), 2, 10, QLatin1Char('0'))
                                 .arg(between(0, 59), 2, 10, QLatin1Char('0'))
                                 .arg(between(0, 59), 2, 10, QLatin1Char('0'))
                                 .arg(between(0, 999), 3, 10, QLatin1Char('0'));
        row.Size = between(200, 12000);
        if (between(0, 19) == 0)
            row.Tag = QStringLiteral("y");
        rows.push_back(row);
    }
    return rows;
}

TempCatalogue::TempCatalogue(const std::vector<FixtureRow>& rows) : fileName_(databaseFileName())
{
    // Must come before the filling, which opens the file without the flag to create it.
    createEmptyCatalogue(fileName_);
    if (!rows.empty())
        fillCatalogue(fileName_, rows);
}

void writeCatalogueWithoutTag(const QString& fileName)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open(fileName.toUtf8().constData(), &db);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "CREATE TABLE MyPics (Ref INTEGER, ID INTEGER, Name TEXT, Path TEXT, DateTime TEXT, Size REAL)",
                          nullptr, nullptr, nullptr);
    // The message belongs to the connection, so it is copied before the close.
    const QString why = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    if (!why.isEmpty())
        throw Error(QStringLiteral("Fixture: cannot make a catalogue without Tag: %1").arg(why));
}

// A query that cannot be prepared gives a single "error: ..." value instead of an exception, so
// the text shows up in the test's comparison.
QStringList queryColumn(const QString& fileName, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(fileName.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    QStringList values;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        values << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // The text is valid only until the next step, so it is copied into the list at once.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            values << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

} // namespace fotarium::test
