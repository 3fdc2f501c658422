// The tag commands over a catalogue of 100,000 records (or as many as the
// first argument says), each against the same committed statements through
// the C API plus one read of the table in Name order; and "Del Tag" of 1,000
// files against rm of the same files, in the same run.
//
//   build/bench/catalogue_commands/housekeeping_bench [records]
#include "BenchTree.h"
#include "catalogue/CatalogueCommands.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/DeleteCommands.h"
#include "catalogue/PictureFileDeleter.h"
#include "catalogue/ListQueries.h"
#include "catalogue/TagCommands.h"
#include "support/TempCatalogue.h"

#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace fotarium;
using namespace fotarium::bench;

namespace {

using Rows = std::vector<test::FixtureRow>;

// `count` records of distinct names, then `tagged` of them tagged "y" and,
// for "Same ? ", `repeated` of them renamed to repeat the name before them.
Rows catalogueRows(int count, int tagged, int repeated)
{
    Rows rows;
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        test::FixtureRow row;
        row.Ref = i + 1;
        row.ID = 1;
        row.Path = QStringLiteral("/home/user/Pictures/%1/").arg(i / 100);
        const int nameNumber = (repeated && i % (count / repeated) == 1) ? i - 1 : i;
        row.Name = QStringLiteral("IMG_%1.JPG").arg(nameNumber, 6, 10, QLatin1Char('0'));
        row.DateTime = QStringLiteral("2015-03-%1 10:%2:%3.000").arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                           .arg(i / 60 % 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        row.Size = 1000 + i % 5000;
        if (tagged && i % (count / tagged) == 3)
            row.Tag = QStringLiteral("y");
        rows.push_back(row);
    }
    return rows;
}

// A dataset open on all records, sorted by Name, as after start-up.
struct Program {
    explicit Program(const test::TempCatalogue& catalogue) : db(catalogue.fileName()), pix(db)
    {
        pix.SetSql(ListQuery::AllRecords);
        pix.Open();
        FindMaxRef(pix);
    }
    Database db;
    Dataset pix;
};

double timeCommand(const Rows& rows, const std::function<int(Dataset&)>& command, int& changed)
{
    std::unique_ptr<test::TempCatalogue> catalogue;
    std::unique_ptr<Program> program;
    return fastest(2, [&] { changed = command(program->pix); }, [&] {
        program.reset();
        catalogue = std::make_unique<test::TempCatalogue>(rows);
        program = std::make_unique<Program>(*catalogue);
    });
}

// The floor under every command that commits once per record: the same
// number of single-row statements, each committed, straight through the C API.
double rawCommits(const Rows& rows, const char* sql, const std::vector<qint64>& refs)
{
    std::unique_ptr<test::TempCatalogue> catalogue;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    const double seconds = fastest(2, [&] {
        for (qint64 ref : refs) {
            sqlite3_bind_int64(statement, 1, ref);
            if (sqlite3_step(statement) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(statement);
        }
    }, [&] {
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

// The other floor: reading every row once, in Name order, as a list is read.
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
                sqlite3_column_text(statement, column);
                bytes += sqlite3_column_bytes(statement, column);
            }
        }
        sqlite3_reset(statement);
    });
    sqlite3_finalize(statement);
    sqlite3_close(db);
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

void makeFiles(const QStringList& files)
{
    for (const QString& file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0 || ::ftruncate(fd, 100'000) != 0)
            throw std::runtime_error("cannot make a file");
        ::close(fd);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const int tenth = records / 10;
    int changed = 0;

    // "Same ? " reads the whole table again before its walk; that and one
    // commit per tag are the two parts it cannot do without.
    const Rows repeated = catalogueRows(records, 0, tenth);
    const double read = orderedRead(repeated);
    std::printf("%d records; reading them in Name order, C API: %.3f s\n", records, read);
    const double same = timeCommand(repeated, tagRepeatedNames, changed);
    std::printf("%d records tagged\n", changed);
    const double reopen = timeCommand(repeated, [](Dataset& pix) {
        openList(pix, ListQuery::ForTagging);
        return 0;
    }, changed);
    std::vector<qint64> repeatedRefs;
    for (const test::FixtureRow& row : repeated) {
        if (row.Ref % 10 == 2)
            repeatedRefs.push_back(row.Ref);
    }
    const double updates = rawCommits(repeated, "UPDATE MyPics SET Tag = 'y' WHERE Ref = ?", repeatedRefs);
    printFigure("\"Same ? \"", same, "<= 1.5x", "committed UPDATEs + ordered read", updates + read);
    printFigure("  of which reading the list again", reopen, nullptr);
    printFigure("  the committed UPDATEs alone, C API", updates, nullptr);

    const Rows tagged = catalogueRows(records, tenth, 0);
    const double rem = timeCommand(tagged, clearTags, changed);
    std::printf("%d tags cleared\n", changed);
    printFigure("\"Rem\"", rem, "<= 1.5x", "committed UPDATEs + ordered read", updates + read);
    const double clr = timeCommand(tagged, removeTaggedRecords, changed);
    std::printf("%d records removed\n", changed);
    const double deletes = rawCommits(tagged, "DELETE FROM MyPics WHERE Ref = ?", taggedRefs(tagged));
    printFigure("\"Clr Tag \"", clr, "<= 1.5x", "committed DELETEs + ordered read", deletes + read);

    // "Del Tag": 1,000 tagged records with files among 10,000 records.
    const BenchTree tree(0, 0, 0);
    const QString folder = tree.scratch() + QLatin1Char('/');
    Rows rows = catalogueRows(10'000, 1'000, 0);
    QStringList files;
    for (test::FixtureRow& row : rows) {
        row.Path = folder;
        if (row.Tag == QLatin1String("y"))
            files << folder + row.Name;
    }
    const double rm = fastest(3, [&] { runCommand(QStringLiteral("rm"), files); }, [&] { makeFiles(files); });
    std::unique_ptr<test::TempCatalogue> catalogue;
    std::unique_ptr<Program> program;
    const double delTag = fastest(3, [&] { changed = deleteTaggedFiles(program->pix, PictureFileDeleter({})).filesDeleted; }, [&] {
        makeFiles(files);
        program.reset();
        catalogue = std::make_unique<test::TempCatalogue>(rows);
        program = std::make_unique<Program>(*catalogue);
    });
    std::printf("%d files deleted\n", changed);
    printFigure("\"Del Tag\" of 1,000 files", delTag, "<= 2x rm", "rm", rm);
    const double fileDeletes = rawCommits(rows, "DELETE FROM MyPics WHERE Ref = ?", taggedRefs(rows));
    printFigure("  the same", delTag, nullptr, "rm + 1,000 committed DELETEs", rm + fileDeletes);
    return 0;
}
