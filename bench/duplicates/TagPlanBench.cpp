// Applying the plan of a duplicate search: 50,000 tags (or as many as the
// third argument says) in a list of a million records (or as many as the
// first says) of a catalogue kind, each record found by its Ref and its file
// checked, against the same number of committed UPDATEs through the C API.
//
//   build/bench/duplicates/tag_plan_bench [records] [kind] [tags]
#include "catalogue/CatalogueCommands.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"
#include "duplicates/TagPlan.h"
#include "support/BenchCatalogues.h"
#include "support/BenchTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

using namespace fotarium;
using namespace fotarium::bench;

namespace {

// The list holds these in pairs, the record to keep first and the one to tag right after it.
// planOf() relies on that order and makes one group of each pair.
struct Planned {
    qint64 ref;
    QString file;
};

// Every step-th record and the one after it: a kept record and one to tag.
std::vector<Planned> plannedFiles(const QString& fileName, qint64 step)
{
    sqlite3* db = nullptr;
    // With a step of 20 the remainders 1 and 2 pick Refs 1, 2, 21, 22, 41, 42 and so on, and ORDER
    // BY Ref is what puts the two of a pair side by side. Path || Name is the full file name in
    // either catalogue shape, because the sub-folders are in one column or the other.
    sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT Ref, Path || Name FROM MyPics WHERE Ref % ?1 IN (1, 2) ORDER BY Ref", -1, &query, nullptr);
    sqlite3_bind_int64(query, 1, step);
    std::vector<Planned> planned;
    while (sqlite3_step(query) == SQLITE_ROW)
        planned.push_back({sqlite3_column_int64(query, 0), QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 1)))});
    sqlite3_finalize(query);
    sqlite3_close(db);
    return planned;
}

void untagAll(const QString& fileName)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "UPDATE MyPics SET Tag = NULL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void makeFile(const QString& path)
{
    // The path needs a folder part, which is made first because open() creates only the file.
    // ftruncate() gives the file its 4000 bytes of length without writing data, so that many
    // thousands are made quickly.
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, 4000) != 0)
        throw std::runtime_error("cannot make " + path.toStdString());
    ::close(fd);
}

// The plan the search would make of those files as they are now.
TagPlan planOf(const std::vector<Planned>& planned)
{
    TagPlan plan;
    // Two records at a time. When the step does not divide the records evenly, a lone one can be
    // left at the end: 100 records at a step of 3 give 67 rows, and the test on i + 1 drops the
    // last, leaving 33 groups.
    for (std::size_t i = 0; i + 1 < planned.size(); i += 2) {
        // Stored before the records of the group are added, so it is the index of its first one:
        // 0, 2, 4 and so on.
        plan.groupStart.push_back(int(plan.records.size()));
        for (const Planned& p : {planned[i], planned[i + 1]}) {
            // Reads the file on disk, so makeFile() must have run for each path, and the files
            // must stay untouched until the plan is applied: their times and size are part of the
            // identity.
            const std::optional<FileIdentity> file = identifyFile(p.file);
            if (!file)
                throw std::runtime_error("cannot read " + p.file.toStdString());
            // The files lie under one temporary folder, so the device of the first stands for them
            // all. The shift of the size below leaves the low DeviceBits bits at zero.
            if (plan.devices.empty())
                plan.devices.push_back(file->device);
            plan.records.push_back({p.ref, PackedIdentity{file->inode, timesDigest(file->modifiedNs, file->changedNs),
                                                          quint64(file->size) << PackedIdentity::DeviceBits},
                                    {}, {}});
        }
    }
    return plan;
}

double committedUpdates(const QString& fileName, const TagPlan& plan)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE MyPics SET Tag = 'y' WHERE Ref = ?", -1, &update, nullptr);
    // No transaction is opened, so SQLite commits each UPDATE by itself as its step ends. Opening
    // the database and preparing the statement stay outside the measured time.
    const double seconds = fastest(1, [&] {
        for (std::size_t group = 0; group < plan.groupCount(); ++group) {
            for (const PlannedRecord& record : plan.toTag(group)) {
                sqlite3_bind_int64(update, 1, record.ref);
                if (sqlite3_step(update) != SQLITE_DONE)
                    throw std::runtime_error(sqlite3_errmsg(db));
                // A statement that has been stepped refuses new bindings until it is reset.
                sqlite3_reset(update);
            }
        }
    });
    sqlite3_finalize(update);
    sqlite3_close(db);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList args = app.arguments();
    const int records = args.size() > 1 ? args[1].toInt() : 1'000'000;
    std::optional<Collection> collection = args.size() > 2 ? collectionNamed(args[2]) : defaultCollection();
    const int tags = args.size() > 3 ? args[3].toInt() : 50'000;
    // toInt() gives 0 for text that is no number, so a mistyped count ends here too, and the
    // division by tags further down never meets a zero.
    if (!collection || records < 2 * tags || tags < 1) {
        std::fprintf(stderr, "usage: tag_plan_bench [records] [%s] [tags], at least two records a tag\n",
                     qPrintable(catalogueNames().join(QLatin1Char('|'))));
        return 2;
    }
    QTemporaryDir dir;
    // The slash at the end is needed, as folder and file names are appended to it directly. The
    // pictures land inside the temporary folder and go away with it.
    collection->top = dir.filePath(QStringLiteral("Pictures/"));
    const QString original = dir.filePath(QStringLiteral("Original.db"));
    const QString copy = dir.filePath(QStringLiteral("Fotarium.db"));
    makeCatalogue(original, *collection, records);
    untagAll(original); // every planned tag is then stored, as the UPDATEs store them
    // 1,000,000 records and 50,000 tags give a step of 20, and so 50,000 pairs.
    const std::vector<Planned> planned = plannedFiles(original, records / tags);
    for (const Planned& p : planned)
        makeFile(p.file);
    const TagPlan plan = planOf(planned);
    std::printf("%d records (%s), a plan of %d tags\n", records, qPrintable(collection->name()), plan.plannedTags());

    const auto fresh = [&] {
        // QFile::copy() does not overwrite, so the old copy has to go first.
        QFile::remove(copy);
        QFile::copy(original, copy);
    };
    fresh();
    const double updates = committedUpdates(copy, plan);
    // Declared before pix, so that it is destroyed after the Dataset that works on it.
    std::unique_ptr<Database> db;
    std::unique_ptr<Dataset> pix;
    AppliedTags applied;
    const double apply = fastest(1, [&] { applied = applyTagPlan(*pix, plan); }, [&] {
        // The Dataset goes before its Database, and both before the file under them is replaced.
        // The new copy has none of the tags the UPDATEs left, so both sides start from the same
        // untagged records.
        pix.reset();
        db.reset();
        fresh();
        db = std::make_unique<Database>(copy);
        pix = std::make_unique<Dataset>(*db);
        pix->SetSql(ListQuery::AllRecords);
        pix->Open();
        FindMaxRef(*pix); // the list as after start-up, sorted by Name
    });
    std::printf("%d tagged, %d records and %d groups skipped\n", applied.tagged, applied.skippedRecords, applied.skippedGroups);
    printFigure("applying the plan", apply, "<= 1.5x", "committed UPDATEs", updates);
    return 0;
}
