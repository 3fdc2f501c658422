// "Same Content ?" as the user waits for it, from the click to its message:
// the records listed as the command lists them, the search, its tags stored
// and the records counted for the message, over a catalogue of the tree that
// ContentTree makes (100,000 files by default, or the count given as the
// first argument), against jdupes -r over the same tree, both with the page
// cache dropped before each run and both with it warm, in the same run. The
// search runs once without its cache of hashes (the first search of a
// catalogue) and once with it (every later one).
//
// With --warm, only the warm figures are taken (for a profile).
// Dropping the page cache needs root; without it the cold figures are left
// out. Without jdupes there is nothing to compare with, and the benchmark
// says so and stops.
#include "ContentTree.h"
#include "catalogue/CatalogueCommands.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"
#include "core/ParallelWork.h"
#include "duplicates/ContentHash.h"
#include "duplicates/FingerprintCache.h"
#include "duplicates/SameContent.h"
#include "support/BenchTree.h"
#include "support/TempCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace fotarium;
using namespace fotarium::bench;

namespace {

bool dropPageCache()
{
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.flush();
    return bool(drop);
}

void untagAll(const QString& fileName)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "UPDATE MyPics SET Tag = NULL WHERE Tag IS NOT NULL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

std::vector<test::FixtureRow> rowsOf(const ContentTree& tree, const QString& root)
{
    std::vector<test::FixtureRow> rows;
    rows.reserve(tree.records.size());
    for (const RecordInput& record : tree.records)
        rows.push_back({.Ref = record.ref,
                        .Name = record.name,
                        .Path = root + QLatin1Char('/'),
                        .DateTime = record.dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                        .Size = double(QFileInfo(record.file).size()) / 1024});
    return rows;
}

// Seconds of each step of one click.
struct Steps {
    double list = 0; // of listing, the list read in "DateTime, Name" order
    double listing = 0;
    double search = 0;
    double storing = 0;
    double total = 0;
    double cpu = 0; // processor seconds of the click, all threads
    int tagged = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool warmOnly = arguments.removeAll(QStringLiteral("--warm")) > 0;
    const int count = arguments.isEmpty() ? 100000 : arguments.front().toInt();
    if (QStandardPaths::findExecutable(QStringLiteral("jdupes")).isEmpty()) {
        std::printf("jdupes is not installed: nothing to compare with, no figures\n");
        return 0;
    }
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fotarium-sameclick-XXXXXX"));
    const QString root = dir.path() + QStringLiteral("/tree");
    std::printf("Making %d files and their catalogue...\n", count);
    std::fflush(stdout);
    const ContentTree tree = makeContentTree(root, count);
    const test::TempCatalogue catalogue(rowsOf(tree, root));
    const bool cold = !warmOnly && dropPageCache();
    if (!cold && !warmOnly)
        std::printf("the page cache cannot be dropped (not root?): warm figures only\n");

    const QString cacheFile = dir.path() + "/cache/Fingerprints.db";
    Database db(catalogue.fileName());
    Dataset pix(db);
    pix.SetSql(ListQuery::AllRecords);
    pix.Open();
    FindMaxRef(pix); // the list as after start-up

    const FileReader reader;
    QString message;
    auto click = [&](Steps& steps) {
        QElapsedTimer timer;
        timer.start();
        openList(pix, ListQuery::ForTagging);
        steps.list = double(timer.nsecsElapsed()) / 1e9;
        RecordInputs records = recordInputs(pix);
        steps.listing = double(timer.nsecsElapsed()) / 1e9;
        FingerprintCache cache(cacheFile);
        WorkProgress progress;
        const TagPlan plan = planSameContent(std::move(records), {reader, cache, progress});
        steps.search = double(timer.nsecsElapsed()) / 1e9 - steps.listing;
        const AppliedTags applied = applyTagPlan(pix, plan);
        const RecordCounts counts = countRecords(pix);
        steps.storing = double(timer.nsecsElapsed()) / 1e9 - steps.listing - steps.search;
        message = QStringLiteral("Records Tagged : %1 (%2 of %3 tagged)").arg(applied.tagged).arg(counts.tagged).arg(counts.records);
        steps.total = double(timer.nsecsElapsed()) / 1e9;
        steps.tagged = applied.tagged;
    };
    // The fastest of three of each, each click from an untagged catalogue,
    // taken in turns so that a change of the machine's load (it may be
    // shared) touches all three alike. The processor time (both cores'
    // together) is given too: it moves less with the load.
    auto cpuSeconds = [](int who) {
        rusage usage {};
        ::getrusage(who, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    struct Figures {
        Steps first, later;
        double jdupes = 1e9, jdupesCpu = 0;
    };
    auto measure = [&](bool dropped) {
        Figures best;
        best.first.total = best.later.total = 1e9;
        for (int run = 0; run < 3; ++run) {
            for (bool withHashes : {false, true}) {
                untagAll(catalogue.fileName());
                if (!withHashes)
                    QFile::remove(cacheFile); // as the first search finds it
                if (dropped)
                    dropPageCache();
                Steps steps;
                const double cpu = cpuSeconds(RUSAGE_SELF);
                click(steps);
                steps.cpu = cpuSeconds(RUSAGE_SELF) - cpu;
                Steps& kept = withHashes ? best.later : best.first;
                if (steps.total < kept.total)
                    kept = steps;
            }
            if (dropped)
                dropPageCache();
            const double cpu = cpuSeconds(RUSAGE_CHILDREN);
            const double seconds = runCommand(QStringLiteral("jdupes"), {QStringLiteral("-r"), QStringLiteral("-q"), root});
            if (seconds < best.jdupes) {
                best.jdupes = seconds;
                best.jdupesCpu = cpuSeconds(RUSAGE_CHILDREN) - cpu;
            }
        }
        return best;
    };
    auto report = [&](const char* what, const Steps& steps, const char* goal, const Figures& figures) {
        printFigure(what, steps.total, goal, "jdupes -r", figures.jdupes);
        std::printf("    listing %.3f s (the list read %.3f s), search %.3f s, storing %d tags and counting %.3f s;"
                    " processor %.3f s, jdupes's %.3f s\n",
                    steps.listing, steps.list, steps.search, steps.tagged, steps.storing, steps.cpu, figures.jdupesCpu);
    };

    for (bool dropped : {true, false}) {
        if (dropped && !cold)
            continue;
        const Figures figures = measure(dropped);
        std::printf("%s:\n", dropped ? "page cache dropped before each run" : "page cache warm");
        report("  click to message, first search", figures.first, dropped ? "<= 1.0x" : "<= 0.5x", figures);
        report("  click to message, later searches", figures.later, dropped ? "<= 1.0x" : "<= 0.5x", figures);
    }
    std::printf("message: %s\n", qPrintable(message));
    return 0;
}
