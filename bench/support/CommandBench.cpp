/*
 * Builds the rows the command benchmarks work on and times a command, or the plain SQLite work it
 * is measured against. The row builders spread tags and repeated names evenly by taking every nth
 * row. timeCommand and rawCommits change their catalogue, so each run gets a new one in the
 * untimed preparation; orderedRead only reads and keeps one for both runs.
 */
#include "support/CommandBench.h"

#include "catalogue/CatalogueCommands.h"
#include "catalogue/ListQueries.h"
#include "support/BenchTree.h"

#include <QFile>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace fotarium::bench {

Rows catalogueRows(int count, int tagged, int repeated)
{
    Rows rows;
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        test::FixtureRow row;
        row.Ref = i + 1;
        row.ID = 1;
        row.Path = QStringLiteral("/home/user/Pictures/%1/").arg(i / 100);
        // With 1000 rows and 100 repeats the step is 10, so row 11 takes the name of row 10, row
        // 21 that of row 20. repeated must not exceed count, or the step is 0 and the remainder
        // divides by zero.
        const int nameNumber = (repeated && i % (count / repeated) == 1) ? i - 1 : i;
        row.Name = QStringLiteral("IMG_%1.JPG").arg(nameNumber, 6, 10, QLatin1Char('0'));
        row.DateTime = QStringLiteral("2015-03-%1 10:%2:%3.000").arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                           .arg(i / 60 % 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        row.Size = 1000 + i % 5000;
        // The step must be at least 4 for a remainder of 3 to occur, so tagged can be at most a
        // quarter of count. 100 of 1000 tags rows 3, 13, 23 and so on, apart from the renamed
        // ones.
        if (tagged && i % (count / tagged) == 3)
            row.Tag = QStringLiteral("y");
        rows.push_back(row);
    }
    return rows;
}

Rows catalogueRows(const Collection& collection, int count, int tagged, int repeated)
{
    Rows rows = collectionRows(collection, count);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        test::FixtureRow& row = rows[i];
        // Also clears the tags collectionRows gave, so that just the ones asked for remain.
        row.Tag = tagged && int(i) % (count / tagged) == 3 ? QStringLiteral("y") : QString();
        if (repeated && int(i) % (count / repeated) == 1)
            row.Name = rows[i - 1].Name;
    }
    return rows;
}

Program::Program(const test::TempCatalogue& catalogue) : db(catalogue.fileName()), pix(db)
{
    pix.SetSql(ListQuery::AllRecords);
    pix.Open();
    FindMaxRef(pix);
}

double timeCommand(const Rows& rows, const std::function<int(Dataset&)>& command, int& changed)
{
    std::unique_ptr<test::TempCatalogue> catalogue;
    std::unique_ptr<Program> program;
    return fastest(2, [&] { changed = command(program->pix); }, [&] {
        // The old program goes first, while the catalogue it was opened on still exists.
        program.reset();
        catalogue = std::make_unique<test::TempCatalogue>(rows);
        program = std::make_unique<Program>(*catalogue);
    });
}

double rawCommits(const Rows& rows, const char* sql, const std::vector<qint64>& refs)
{
    std::unique_ptr<test::TempCatalogue> catalogue;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    const double seconds = fastest(2, [&] {
        // No transaction is opened around the loop, so each step commits by itself. The
        // statement's first parameter takes the Ref.
        for (qint64 ref : refs) {
            sqlite3_bind_int64(statement, 1, ref);
            if (sqlite3_step(statement) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(statement);
        }
    }, [&] {
        // Finalized before the close, which SQLite refuses while a statement is left. On the first
        // run both pointers are null, and both calls do nothing.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        catalogue.reset();
        catalogue = std::make_unique<test::TempCatalogue>(rows);
        sqlite3_open_v2(QFile::encodeName(catalogue->fileName()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    });
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return seconds;
}

double orderedRead(const Rows& rows)
{
    const test::TempCatalogue catalogue(rows);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(catalogue.fileName()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM MyPics ORDER BY Name", -1, &statement, nullptr);
    qint64 bytes = 0;
    const double seconds = fastest(2, [&] {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // Asking for the text makes SQLite fetch and convert the value; the byte count
                // that follows is then its length in UTF-8.
                sqlite3_column_text(statement, column);
                bytes += sqlite3_column_bytes(statement, column);
            }
        }
        sqlite3_reset(statement);
    });
    sqlite3_finalize(statement);
    sqlite3_close(db);
    // An empty table gives 0 rather than the time of reading nothing.
    return bytes > 0 ? seconds : 0;
}

std::vector<qint64> taggedRefs(const Rows& rows)
{
    std::vector<qint64> refs;
    for (const test::FixtureRow& row : rows) {
        if (row.Tag == QLatin1String("y"))
            refs.push_back(row.Ref);
    }
    return refs;
}

} // namespace fotarium::bench
