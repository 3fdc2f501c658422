// The catalogue's part of the program start on 100,000 records, against the
// sqlite3 shell running the same two list queries on the same file; its peak
// memory; and a sort of the whole list and a Locate.
//
//   build/bench/catalogue/catalogue_startup_bench [records]
#include "catalogue/CatalogueCommands.h"
#include "catalogue/CatalogueSetup.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"
#include "support/TempCatalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

using namespace fotarium;

namespace {

constexpr int Rounds = 5;

// Text is collated as a user's real locale does it (the C locale only
// compares code points, which would flatter the figures).
void useUserLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

long statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Wall time and processor time: the machine may be shared, and processor
// time is what a busy neighbour does not inflate.
struct Times {
    double wallMs = 0;
    double cpuMs = 0;
};

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Child mode: the start-up path once, in a fresh process so that its peak
// memory is its own. Prints "<wall ms> <cpu ms> <rss before kB> <peak kB>
// <records> <tagged> <MaxRef> <LastRef>".
int runStartupPath(const QString& fileName)
{
    useUserLocale();
    const long before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processCpuMs();
    Database db(fileName);
    Dataset pix(db);
    pix.SetSql(ListQuery::Design);
    pix.SetIndexFieldNames(QStringLiteral("Ref;Name"));
    pix.Open();
    const qint64 maxRef = FindMaxRef(pix);
    pix.Last();
    const qint64 lastRef = pix.field(Field::Ref).AsInteger();
    openList(pix, ListQuery::AllRecords);
    const RecordCounts counts = countRecords(pix);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.1f %.1f %ld %ld %d %d %lld %lld\n", ms, processCpuMs() - cpuStart, before, statusKb("VmHWM:"),
                counts.records, counts.tagged, maxRef, lastRef);
    return 0;
}

Times timeProcess(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    const double cpuBefore = childrenCpuMs();
    QProcess process;
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    const Times times{double(timer.nsecsElapsed()) / 1e6, childrenCpuMs() - cpuBefore};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        std::exit(1);
    }
    if (output)
        *output = process.readAllStandardOutput();
    return times;
}

template <typename Work>
Times timeWork(Work work)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processCpuMs();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, processCpuMs() - cpuStart};
}

struct Samples {
    std::vector<double> wall, cpu;
    void add(const Times& times)
    {
        wall.push_back(times.wallMs);
        cpu.push_back(times.cpuMs);
    }
    void print(const char* what) const
    {
        std::printf("  %-36s %8.1f ms wall %8.1f ms processor\n", what, median(wall), median(cpu));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--startup-path"))
        return runStartupPath(args[2]);
    const int records = args.size() > 1 ? args[1].toInt() : 100000;

    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Fotarium.db"));
    createEmptyCatalogue(fileName);
    test::fillCatalogue(fileName, test::realisticRows(records));
    std::printf("Catalogue of %d records, %lld kB, collation locale en_US\n", records, QFile(fileName).size() / 1024);

    const QStringList sqliteArgs = {fileName, ListQuery::Design + QLatin1Char(';'), ListQuery::AllRecords + QLatin1Char(';')};
    timeProcess(QStringLiteral("sqlite3"), sqliteArgs); // warms the file cache
    Samples sqlite, path, child;
    QByteArray line;
    for (int round = 0; round < Rounds; ++round) {
        sqlite.add(timeProcess(QStringLiteral("sqlite3"), sqliteArgs));
        child.add(timeProcess(app.applicationFilePath(), {QStringLiteral("--startup-path"), fileName}, &line));
        const QList<QByteArray> reported = line.split(' ');
        path.add({reported.value(0).toDouble(), reported.value(1).toDouble()});
    }
    const QList<QByteArray> figures = line.trimmed().split(' ');
    std::printf("\nStart-up path (open, design query with \"Ref;Name\", FindMaxRef, LastRef, all records by Name, counts)\n");
    std::printf("  records %s, tagged %s, MaxRef %s, LastRef %s; medians of %d runs\n", figures.value(4).constData(),
                figures.value(5).constData(), figures.value(6).constData(), figures.value(7).constData(), Rounds);
    path.print("fotarium start-up path");
    child.print("  its whole process, Qt start incl.");
    sqlite.print("sqlite3 shell, the two queries");
    std::printf("  ratio (goal <= 2):                   %8.2f wall    %8.2f processor\n",
                median(path.wall) / median(sqlite.wall), median(path.cpu) / median(sqlite.cpu));
    std::printf("  peak resident memory:               %8.1f MB (goal <= 100; %.1f MB before the catalogue opened)\n",
                figures.value(3).toDouble() / 1024, figures.value(2).toDouble() / 1024);

    useUserLocale();
    Database db(fileName);
    Dataset pix(db);
    pix.SetSql(ListQuery::AllRecords);
    pix.SetIndexFieldNames(QStringLiteral("Ref"));
    pix.Open();
    Samples byName, byDateTime, locate, movingPost;
    for (int round = 0; round < Rounds; ++round) {
        byName.add(timeWork([&] { pix.SetIndexFieldNames(QStringLiteral("Name")); }));
        byDateTime.add(timeWork([&] { pix.SetIndexFieldNames(QStringLiteral("DateTime")); }));
        pix.First();
        const qint64 lastRef = pix.valueAt(pix.RecordCount() - 1, Field::Ref).toLongLong();
        locate.add(timeWork([&] { pix.Locate(lastRef); }));
        pix.SetIndexFieldNames(QStringLiteral("Name"));
        pix.First();
        movingPost.add(timeWork([&] {
            pix.Edit();
            pix.field(Field::Name).SetAsString(QStringLiteral("ZZZ_%1.JPG").arg(round));
            pix.Post();
        }));
    }
    std::printf("\nThe %d records (goal <= 300 ms each)\n", records);
    byName.print("sort by Name");
    byDateTime.print("sort by DateTime");
    locate.print("Locate of the last record");
    movingPost.print("post that moves a record, committed");
    return 0;
}
