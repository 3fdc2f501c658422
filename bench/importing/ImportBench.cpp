// The folder search and the import of 100,000 new pictures of a catalogue
// kind (phone by default; see bench/support/BenchCatalogues.h), found in one
// "Add" of their top folder with sub-folders, each against its comparison in
// the same run: the search against find, the import against the same rows
// inserted straight through the C API, and the import into a catalogue of
// other records of that kind (100,000, or as many as the second argument
// says; the catalogue is made once under /tmp and kept) against the same
// import into an empty one, medians of three runs of each taken in turns,
// in wall time and in processor time (which leaves out the waits for the
// disk, where other work on the machine weighs most).
//
//   build/bench/importing/import_bench [kind] [records]
#include "catalogue/CatalogueCommands.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"
#include "importing/FileStamp.h"
#include "importing/Importer.h"
#include "importing/ScanFolder.h"
#include "support/BenchCatalogues.h"
#include "support/BenchTree.h"
#include "support/TempCatalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace fotarium;
using namespace fotarium::bench;

namespace {

const QString Mask = QStringLiteral("*.JPG");

// The program after start-up: all records listed, sorted by Name, keys
// assigned as records are posted.
struct Program {
    explicit Program(const QString& fileName) : db(fileName), pix(db)
    {
        pix.SetSql(ListQuery::AllRecords);
        pix.Open();
        maxRef = FindMaxRef(pix);
        pix.BeforePost = [this](Dataset& dataset) { assignKey(dataset, maxRef); };
    }
    Database db;
    Dataset pix;
    qint64 maxRef = 0;
};

// The import as AddBtnClick runs it: search, then add.
ImportResult scanAndImport(Program& program, const QString& folder)
{
    const QStringList found = ScanFolder(folder, Mask, true);
    return importFiles(program.pix, found, folder, 1);
}

void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The comparison: the same search, the same rows, one prepared INSERT and one
// commit per row, straight through the C API.
void scanAndInsert(const test::TempCatalogue& catalogue, const QString& folder)
{
    sqlite3* db = nullptr;
    check(db, sqlite3_open_v2(QFile::encodeName(catalogue.fileName()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr));
    check(db, sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr));
    sqlite3_stmt* insert = nullptr;
    check(db, sqlite3_prepare_v2(db, "INSERT INTO MyPics (Ref, ID, Name, Path, Tag, DateTime, Size) VALUES (?,?,?,?,?,?,?)",
                                 -1, &insert, nullptr));
    const QString path = folderPrefix(folder);
    const QByteArray pathBytes = path.toUtf8();
    qint64 ref = 0;
    for (const QString& file : ScanFolder(folder, Mask, true)) {
        struct stat info;
        if (::stat(QFile::encodeName(file).constData(), &info) != 0)
            throw std::runtime_error("stat failed");
        const QByteArray name = file.mid(path.size()).toUtf8();
        const QByteArray when = catalogueTime(info.st_mtim.tv_sec)->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        sqlite3_bind_int64(insert, 1, ++ref);
        sqlite3_bind_int64(insert, 2, 1);
        sqlite3_bind_text(insert, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, pathBytes.constData(), int(pathBytes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_null(insert, 5);
        sqlite3_bind_text(insert, 6, when.constData(), int(when.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 7, roundedKilobytes(info.st_size));
        check(db, sqlite3_step(insert));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// Writes the file out, so that the writing of a catalogue just made or
// copied is not left to the import timed after it.
void flushToDisk(const QString& fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        throw std::runtime_error("cannot write out " + fileName.toStdString());
    ::close(fd);
}

// Wall and processor seconds of a run.
struct Times {
    double wall = 0;
    double processor = 0;
};

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The run of work after prepare (untimed).
Times timed(const std::function<void()>& work, const std::function<void()>& prepare)
{
    prepare();
    const double processorBefore = processorSeconds();
    QElapsedTimer timer;
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e9, processorSeconds() - processorBefore};
}

// The medians, wall and processor, of three runs of each of two works, each
// run after its prepare, the runs of one taking turns with those of the
// other, so that a disk or a machine busy for a while weighs on both alike.
// The processor time leaves out the waits for the disk, which the two works
// share and which other work on the machine stretches.
std::pair<Times, Times> mediansOfThree(const std::function<void()>& first, const std::function<void()>& prepareFirst,
                                       const std::function<void()>& second, const std::function<void()>& prepareSecond)
{
    std::vector<Times> firstRuns, secondRuns;
    for (int run = 0; run < 3; ++run) {
        firstRuns.push_back(timed(first, prepareFirst));
        secondRuns.push_back(timed(second, prepareSecond));
    }
    const auto median = [](std::vector<Times> runs) {
        Times result;
        std::vector<double> values;
        for (auto part : {&Times::wall, &Times::processor}) {
            values.clear();
            for (const Times& run : runs)
                values.push_back(run.*part);
            std::sort(values.begin(), values.end());
            result.*part = values[1];
        }
        return result;
    };
    return {median(firstRuns), median(secondRuns)};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList args = app.arguments();
    const std::optional<Collection> collection = args.size() > 1 ? collectionNamed(args[1]) : defaultCollection();
    const int others = args.size() > 2 ? args[2].toInt() : 100'000;
    if (!collection || others < 0) {
        std::fprintf(stderr, "usage: import_bench [%s] [records]\n", qPrintable(catalogueNames().join(QLatin1Char('|'))));
        return 2;
    }
    const CollectionTree tree(*collection, 100'000);
    const QString folder = tree.root();
    qsizetype found = 0;
    ScanFolder(folder, Mask, true); // warms the directory cache for both sides

    const double scan = fastest(3, [&] { found = ScanFolder(folder, Mask, true).size(); });
    double find = 1e9;
    for (int run = 0; run < 3; ++run)
        find = std::min(find, runCommand(QStringLiteral("find"), {folder, QStringLiteral("-iname"), QStringLiteral("*.jpg"),
                                                                  QStringLiteral("-printf"), QStringLiteral("%T@ %s\\n")}));
    std::printf("%lld files found (%s)\n", static_cast<long long>(found), qPrintable(collection->name()));
    printFigure("scan", scan, "<= 1.5x", "find -printf", find);

    // A fresh catalogue, empty or a copy of the kept one of other records,
    // with the program started on it (untimed).
    std::unique_ptr<test::TempCatalogue> catalogue;
    std::unique_ptr<Program> program;
    const auto start = [&](const QString& copyOf) {
        program.reset();
        catalogue.reset();
        catalogue = std::make_unique<test::TempCatalogue>(std::vector<test::FixtureRow>{});
        if (!copyOf.isEmpty()) {
            QFile::remove(catalogue->fileName());
            QFile::copy(copyOf, catalogue->fileName());
        }
        flushToDisk(catalogue->fileName());
        program = std::make_unique<Program>(catalogue->fileName());
    };
    const double insert = fastest(2, [&] { scanAndInsert(*catalogue, folder); }, [&] { start({}); });
    const QString kept = keptCatalogue(*collection, others);
    int added = 0;
    int total = 0;
    const auto [import, full] = mediansOfThree([&] { added = scanAndImport(*program, folder).added; }, [&] { start({}); },
                                               [&] {
                                                   scanAndImport(*program, folder);
                                                   total = program->pix.RecordCount();
                                               },
                                               [&] { start(kept); });
    std::printf("%d records added\n", added);
    printFigure("import into an empty catalogue", import.wall, "<= 1.5x", "scan + raw inserts", insert);

    start({});
    scanAndImport(*program, folder);
    int skipped = 0;
    const double again = fastest(2, [&] { skipped = scanAndImport(*program, folder).skipped; });
    std::printf("%d files skipped\n", skipped);
    printFigure("import again (all skipped)", again, "<= 2x", "scan", scan);

    std::printf("then %d records\n", total);
    printFigure("import into the other records", full.wall, "<= 1.2x", "into empty", import.wall);
    printFigure("  its processor time", full.processor, "<= 1.2x", "into empty", import.processor);
    return 0;
}
