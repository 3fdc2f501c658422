// The program start on a catalogue that looks like a real collection, in a
// fresh process each time, through the objects main() makes: the application,
// the catalogue session (the list read once and sorted by Name, on the other
// core while the window is built) and the main window, shown, with MaxRef,
// LastRef, the counts and its first activation, and then both grids painted. Against the sqlite3 shell reading the same
// table in Name order, and with the process's peak memory. The start ends
// when both grids are painted: its processor time is the process's own at
// that moment (from the fork, as the shell's is), its wall time runs on the
// monotonic clock from just before the start of the process to that moment,
// the same clock that times the shell. The whole process, to its exit, is
// shown beside it. Then a few operations on the open list.
//
//   build/bench/catalogue/catalogue_startup_bench [records] [kind] [catalogue file]
//
// kind: phone (the default), camera, mix, distinct or repeating, each also
// with "-top" (see bench/support/BenchCatalogues.h). Without a file, the
// catalogue is made once under /tmp and reused; a file that does not exist
// yet is made with that many records of that kind and kept.
#include "app/FotariumApplication.h"
#include "app/Main.h"
#include "catalogue/CatalogueCommands.h"
#include "catalogue/CatalogueSession.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"
#include "support/BenchCatalogues.h"
#include "support/ProcessStatus.h"
#include "viewer/CatalogueGrid.h"
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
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

// Wall time and processor time: the machine may be shared, and processor
// time is what a busy neighbour does not inflate.
struct Times {
    double wallMs = 0;
    double cpuMs = 0;
};

double clockMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double processCpuMs() { return clockMs(CLOCK_PROCESS_CPUTIME_ID); }
double monotonicMs() { return clockMs(CLOCK_MONOTONIC); }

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

// Child mode: the start once, in a fresh process so that its time from exec
// and its peak memory are its own. Prints "<peak kB> <records> <tagged>
// <MaxRef> <LastRef> <processor ms> <monotonic ms>", the last two when both
// grids are painted.
int runStartup(int argc, char** argv, const QString& fileName)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir home; // the settings file and the log of this start
    FotariumApplication app(argc, argv);
    useUserLocale();
    CatalogueSession session(fileName, CatalogueSession::ListReading::Aside); // as main() reads it
    TMainForm form(session, {home.filePath(QStringLiteral("Fotarium.Ini")), home.path() + QLatin1Char('/'), nullptr, nullptr, {}});
    form.show();
    // The first activation is queued behind the show, as on a desktop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QImage screen(form.size(), QImage::Format_RGB32);
    for (CatalogueGrid* grid : {form.PixGrid1, form.PixGrid}) {
        QPainter painter(&screen);
        grid->render(&painter); // the rows filled as the window shows them
    }
    const double paintedCpu = processCpuMs();
    const double paintedAt = monotonicMs();
    const long peak = test::statusKilobytes("VmHWM:");
    const RecordCounts counts = countRecords(session.Pix());
    std::printf("%ld %d %d %lld %lld %.3f %.3f\n", peak, counts.records, counts.tagged, session.MaxRef, session.LastRef,
                paintedCpu, paintedAt);
    return 0;
}

// The process from its start to its exit; `startedAt` gets the monotonic
// time just before the start.
Times timeProcess(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
                  double* startedAt = nullptr)
{
    const double cpuBefore = childrenCpuMs();
    QProcess process;
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    const double start = monotonicMs();
    if (startedAt)
        *startedAt = start;
    process.start(program, arguments);
    process.waitForFinished(-1);
    const Times times{monotonicMs() - start, childrenCpuMs() - cpuBefore};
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
    if (argc == 3 && qstrcmp(argv[1], "--startup") == 0)
        return runStartup(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int records = args.size() > 1 ? args[1].toInt() : 100000;

    const std::optional<bench::Collection> collection =
        args.size() > 2 ? bench::collectionNamed(args[2]) : bench::defaultCollection();
    if (!collection) {
        std::fprintf(stderr, "kind: one of %s\n", qPrintable(bench::catalogueNames().join(QStringLiteral(", "))));
        return 2;
    }
    QTemporaryDir dir;
    QString fileName = args.value(3);
    if (fileName.isEmpty())
        fileName = bench::keptCatalogue(*collection, records);
    else
        bench::makeCatalogue(fileName, *collection, records);
    std::printf("Catalogue %s (%s), %lld kB, collation locale en_US\n", qPrintable(fileName), qPrintable(collection->name()),
                QFile(fileName).size() / 1024);

    const QStringList sqliteArgs = {fileName, QStringLiteral("SELECT * FROM MyPics ORDER BY Name")};
    timeProcess(QStringLiteral("sqlite3"), sqliteArgs); // warms the file cache
    Samples sqlite, start, whole;
    QByteArray line;
    QList<QByteArray> figures;
    for (int round = 0; round < Rounds; ++round) {
        sqlite.add(timeProcess(QStringLiteral("sqlite3"), sqliteArgs));
        double startedAt = 0;
        whole.add(timeProcess(app.applicationFilePath(), {QStringLiteral("--startup"), fileName}, &line, &startedAt));
        figures = line.trimmed().split(' ');
        start.add({figures.value(6).toDouble() - startedAt, figures.value(5).toDouble()});
    }
    std::printf("\nStart, from exec to both grids shown and painted, and the counts\n");
    std::printf("  records %s, tagged %s, MaxRef %s, LastRef %s; medians of %d runs\n", figures.value(1).constData(),
                figures.value(2).constData(), figures.value(3).constData(), figures.value(4).constData(), Rounds);
    start.print("fotarium start, to both grids painted");
    whole.print("fotarium, the whole process to exit");
    sqlite.print("sqlite3 ... ORDER BY Name");
    std::printf("  ratio (goal <= 2 at 100k, <= 1.5 at 1M): %5.2f wall    %8.2f processor\n",
                median(start.wall) / median(sqlite.wall), median(start.cpu) / median(sqlite.cpu));
    std::printf("  peak resident memory:               %8.1f MiB (goal <= 60 at 100k, <= 160 at 1M)\n",
                figures.value(0).toDouble() / 1024);

    useUserLocale();
    // A copy: the posts below change it, and a given file is kept for reuse.
    const QString copy = dir.filePath(QStringLiteral("Changed.db"));
    QFile::remove(copy);
    QFile::copy(fileName, copy);
    Database db(copy);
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
    std::printf("\nThe %d records, in process\n", pix.RecordCount());
    byName.print("sort by Name");
    byDateTime.print("sort by DateTime");
    locate.print("Locate of the last record");
    movingPost.print("post that moves a record, committed");
    return 0;
}
