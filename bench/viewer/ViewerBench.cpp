// Showing a 6000 x 4000 photo in the picture panel, against djpeg's scaled
// decoding of the same file and against decoding at full size and scaling;
// the JPEG header reader over a thousand files with a large Exif block; and
// the decoding work budget: what a file just under it costs to show (the
// budget is set to about two seconds of that), what the costliest file the
// budget admits of each hostile kind costs against the thin first scans, that
// a 100-megapixel progressive photo made by cjpeg is still shown, and what
// refusing a hostile 16384 x 8192 file of 499 progressive scans costs.
#include "core/Error.h"
#include "picture/JpegWork.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureFitting.h"
#include "picture/ReadJpegSize.h"

#include "support/CraftedJpeg.h"
#include "support/JpegFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace fotarium;

namespace {

constexpr int PanelWidth = 858, PanelHeight = 572;

struct Files {
    QTemporaryDir dir;
    QString baseline, progressive;
    QStringList headers;

    Files()
    {
        const QImage photo = test::photoLike(6000, 4000);
        test::JpegOptions options;
        options.quality = 90;
        baseline = write(QStringLiteral("baseline.jpg"), test::encodeJpeg(photo, options));
        options.progressive = true;
        progressive = write(QStringLiteral("progressive.jpg"), test::encodeJpeg(photo, options));

        // A small JPEG with a 5 KB Exif block between the start of image and
        // the tables and frame header.
        QByteArray exif = test::exifPayload(1, false);
        exif.append(QByteArray(5 * 1024 - exif.size(), 'x'));
        const int length = int(exif.size()) + 2;
        const QByteArray app1 = QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + exif;
        QByteArray small = test::encodeJpeg(test::quadrants(64, 48));
        small.insert(2, app1);
        QDir().mkpath(dir.path() + QStringLiteral("/headers"));
        for (int i = 0; i < 1000; ++i)
            headers << write(QStringLiteral("headers/%1.jpg").arg(i), small);
    }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(dir.path() + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
        return file.fileName();
    }
};

Files& files()
{
    static Files instance;
    return instance;
}

// Grey progressive files of 499 scans: one as large as the work budget
// allows, 4096 pixels wide, and the hostile one, far over it. Encoding them
// takes minutes (libjpeg's encoder makes two passes over every scan), so they
// are made only when their benchmarks run.
constexpr int HostileScans = 499;

// The most rows of blocks a picture may have within the budget, from the
// same picture one row of blocks high.
int rowsUnderBudget(QByteArray oneRow)
{
    QBuffer buffer(&oneRow);
    buffer.open(QIODevice::ReadOnly);
    return int(JpegWorkBudget / countJpegWork(buffer).cost());
}

struct BudgetFiles {
    QString justUnder, hostile;

    BudgetFiles()
    {
        const int rows = rowsUnderBudget(test::encodeGreyProgressive(4096, 8, HostileScans));
        justUnder = files().write(QStringLiteral("under-budget.jpg"),
                                  test::encodeGreyProgressive(4096, 8 * rows, HostileScans));
        hostile = files().write(QStringLiteral("hostile.jpg"), test::encodeGreyProgressive(16384, 8192, HostileScans));
    }
};

BudgetFiles& budgetFiles()
{
    static BudgetFiles instance;
    return instance;
}

// The costliest file of each hostile kind that the budget admits, crafted
// byte by byte (libjpeg's encoder writes no such scans), 4096 pixels wide
// and as many rows of blocks high as the budget allows:
// - thin first scans: a DC scan and 498 first scans of one coefficient each,
//   which is nonzero in every block;
// - refinement scans: a DC scan, one first scan making all 63 coefficients
//   of every block nonzero, and 497 refinements of them all, each reading a
//   correction bit for every coefficient;
// - many small scans: a DC scan and 498 refinements of it, one bit a block,
//   the least a scan can do with a block, where what a scan costs beyond
//   its blocks would show.
enum HostileKind { ThinFirstScans, RefinementScans, ManySmallScans };
const char* const HostileKindNames[] = {"thin first scans", "refinement scans", "many small scans"};

std::vector<test::CraftedScan> scansOf(HostileKind kind)
{
    switch (kind) {
    case ThinFirstScans: {
        std::vector<test::CraftedScan> scans{{0, 0, 0, 0}};
        for (int i = 0; i < HostileScans - 1; ++i)
            scans.push_back({1 + i % 63, 1 + i % 63, 0, 0});
        return scans;
    }
    case RefinementScans:
        return {{0, 0, 0, 0}, {1, 63, 0, 1}, {1, 63, 1, 0, HostileScans - 2}};
    case ManySmallScans:
        return {{0, 0, 0, 1}, {0, 0, 1, 0, HostileScans - 1}};
    }
    return {};
}

struct HostileFiles {
    QString paths[3];
    qint64 costs[3] = {};

    HostileFiles()
    {
        constexpr int Width = 4096;
        for (HostileKind kind : {ThinFirstScans, RefinementScans, ManySmallScans}) {
            const std::vector<test::CraftedScan> scans = scansOf(kind);
            const int rows = rowsUnderBudget(test::craftGreyProgressive(Width, 8, scans));
            QByteArray jpeg = test::craftGreyProgressive(Width, 8 * rows, scans);
            QBuffer whole(&jpeg);
            whole.open(QIODevice::ReadOnly);
            costs[kind] = countJpegWork(whole).cost();
            paths[kind] = files().write(QStringLiteral("hostile-%1.jpg").arg(int(kind)), jpeg);
        }
    }
};

HostileFiles& hostileFiles()
{
    static HostileFiles instance;
    return instance;
}

// A 100-megapixel photo (12000 x 8400) made by cjpeg -progressive, in its
// default 4:2:0 colour; empty when cjpeg does not run.
QString cjpegProgressivePhoto()
{
    static const QString made = [] {
        const QString ppm = files().dir.path() + QStringLiteral("/photo100.ppm");
        const QString jpeg = files().dir.path() + QStringLiteral("/photo100.jpg");
        if (!test::photoLike(12000, 8400).convertToFormat(QImage::Format_RGB888).save(ppm, "PPM"))
            return QString();
        const QByteArray in = QFile::encodeName(ppm), out = QFile::encodeName(jpeg);
        char* argv[] = {const_cast<char*>("cjpeg"), const_cast<char*>("-progressive"), const_cast<char*>("-quality"),
                        const_cast<char*>("90"), const_cast<char*>("-outfile"), const_cast<char*>(out.constData()),
                        const_cast<char*>(in.constData()), nullptr};
        pid_t pid;
        int status = 0;
        const bool ran = posix_spawnp(&pid, "cjpeg", nullptr, nullptr, argv, environ) == 0 && waitpid(pid, &status, 0) == pid
                      && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        QFile::remove(ppm);
        return ran ? jpeg : QString();
    }();
    return made;
}

const QString& fileFor(const benchmark::State& state)
{
    return state.range(0) ? files().progressive : files().baseline;
}

void ShowInPanel(benchmark::State& state)
{
    const QString& file = fileFor(state);
    for (auto _ : state) {
        const FittedPicture fitted = fitPicture(file, PanelHeight);
        benchmark::DoNotOptimize(fitted.picture.constBits());
        if (fitted.panelWidth != PanelWidth || fitted.picture.size() != QSize(1500, 1000))
            state.SkipWithError("unexpected fitting");
    }
}

void DjpegQuarterScale(benchmark::State& state)
{
    const QByteArray file = QFile::encodeName(fileFor(state));
    char* argv[] = {const_cast<char*>("djpeg"), const_cast<char*>("-scale"), const_cast<char*>("1/4"),
                    const_cast<char*>("-outfile"), const_cast<char*>("/dev/null"),
                    const_cast<char*>(file.constData()), nullptr};
    for (auto _ : state) {
        pid_t pid;
        int status = 0;
        if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid
            || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("djpeg (libjpeg-turbo-progs) did not run");
            break;
        }
    }
}

void FullSizeThenScale(benchmark::State& state)
{
    const QString& file = fileFor(state);
    for (auto _ : state) {
        const QImage shown = decodePicture(file).scaled(PanelWidth, PanelHeight, Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation);
        benchmark::DoNotOptimize(shown.constBits());
    }
}

void ReadJpegSizeOver1000Files(benchmark::State& state)
{
    const QStringList& headers = files().headers;
    for (auto _ : state) {
        for (const QString& file : headers) {
            qint32 width = 0, height = 0;
            if (!ReadJpegSize(file, width, height) || width != 64)
                state.SkipWithError("header not read");
            benchmark::DoNotOptimize(height);
        }
    }
}

void ShowJustUnderTheWorkBudget(benchmark::State& state)
{
    const QString& file = budgetFiles().justUnder;
    for (auto _ : state) {
        const FittedPicture fitted = fitPicture(file, PanelHeight);
        benchmark::DoNotOptimize(fitted.picture.constBits());
    }
}

void RefuseHostileProgressive(benchmark::State& state)
{
    const QString& file = budgetFiles().hostile;
    for (auto _ : state) {
        try {
            fitPicture(file, PanelHeight);
            state.SkipWithError("the hostile file was decoded");
            break;
        } catch (const Error&) {
        }
    }
}

void ShowCostliestAdmitted(benchmark::State& state)
{
    const QString& file = hostileFiles().paths[state.range(0)];
    for (auto _ : state) {
        const FittedPicture fitted = fitPicture(file, PanelHeight);
        benchmark::DoNotOptimize(fitted.picture.constBits());
    }
    state.counters["cost"] = double(hostileFiles().costs[state.range(0)]);
}

void ShowCjpegProgressive100Megapixels(benchmark::State& state)
{
    const QString file = cjpegProgressivePhoto();
    if (file.isEmpty()) {
        state.SkipWithError("cjpeg (libjpeg-turbo-progs) did not run");
        return;
    }
    for (auto _ : state) {
        try {
            const FittedPicture fitted = fitPicture(file, PanelHeight);
            benchmark::DoNotOptimize(fitted.picture.constBits());
        } catch (const Error& error) {
            static std::string reason;
            reason = error.message().toStdString();
            state.SkipWithError(reason.c_str());
            break;
        }
    }
    QFile jpeg(file);
    jpeg.open(QIODevice::ReadOnly);
    state.counters["cost"] = double(countJpegWork(jpeg).cost());
}

// Wall-clock time for the decoding: djpeg runs in a process of its own.
BENCHMARK(ShowInPanel)->ArgName("progressive")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(DjpegQuarterScale)->ArgName("progressive")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(FullSizeThenScale)->ArgName("progressive")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(ReadJpegSizeOver1000Files)->Unit(benchmark::kMillisecond);
BENCHMARK(ShowJustUnderTheWorkBudget)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(RefuseHostileProgressive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShowCostliestAdmitted)->ArgName("kind")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(ShowCjpegProgressive100Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the comparisons the goals are stated in, from the figures of this run.
class ComparingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            // With repetitions, the median stands for them all.
            if (!run.error_occurred && (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median")) {
                const std::string name =
                    run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
                milliseconds_[name] = run.GetAdjustedRealTime();
                cpuMilliseconds_[name] = run.GetAdjustedCPUTime();
            }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nShowing a 6000 x 4000 JPEG in an %d x %d panel:\n", PanelWidth, PanelHeight);
        for (const char* kind : {"0", "1"}) {
            const std::string suffix = std::string("/progressive:") + kind;
            const double ours = milliseconds_["ShowInPanel" + suffix];
            const double djpeg = milliseconds_["DjpegQuarterScale" + suffix];
            const double plain = milliseconds_["FullSizeThenScale" + suffix];
            std::printf("  %-11s ours %.1f ms, djpeg -scale 1/4 %.1f ms (ours/djpeg %.2f, goal <= 1.30), "
                        "full size then scaled %.1f ms (%.1fx ours)\n",
                        *kind == '1' ? "progressive" : "baseline", ours, djpeg, djpeg > 0 ? ours / djpeg : 0.0,
                        plain, ours > 0 ? plain / ours : 0.0);
        }
        // Milliseconds for a thousand files are microseconds per file.
        std::printf("ReadJpegSize, 1000 files with 5 KB of Exif: %.1f us per file, %.1f us of CPU (goal <= 25)\n",
                    milliseconds_["ReadJpegSizeOver1000Files"], cpuMilliseconds_["ReadJpegSizeOver1000Files"]);
        std::printf("Progressive work budget %lld block scans: a file just under it shows in %.0f ms, %.0f ms of CPU "
                    "(goal: about 2000); refusing 16384 x 8192 with %d scans %.1f ms (goal <= 50)\n",
                    static_cast<long long>(JpegWorkBudget), milliseconds_["ShowJustUnderTheWorkBudget"],
                    cpuMilliseconds_["ShowJustUnderTheWorkBudget"], HostileScans,
                    milliseconds_["RefuseHostileProgressive"]);
        const double thin = cpuMilliseconds_["ShowCostliestAdmitted/kind:0"];
        std::printf("The costliest file the budget admits of each kind (refining pass weighed %d), CPU time "
                    "against the thin first scans (goal <= 1.25):\n", RefinementWeight);
        for (int kind = 0; kind < 3; ++kind) {
            const double ms = cpuMilliseconds_["ShowCostliestAdmitted/kind:" + std::to_string(kind)];
            std::printf("  %-17s %.0f ms of CPU, %.2fx\n", HostileKindNames[kind], ms, thin > 0 ? ms / thin : 0.0);
        }
        std::printf("A 100-megapixel progressive 4:2:0 photo made by cjpeg: shown in %.0f ms\n",
                    milliseconds_["ShowCjpegProgressive100Megapixels"]);
    }

private:
    std::map<std::string, double> milliseconds_; // per iteration, as reported
    std::map<std::string, double> cpuMilliseconds_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    files(); // made once, before any timing
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
