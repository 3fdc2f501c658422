// Fingerprinting photos (3 megapixels, 200 by default or the count given as
// the first argument) on every core, against `djpeg -scale 1/8` of the same
// files one after another on one core.
#include "SceneFixtures.h"
#include "core/ParallelWork.h"
#include "picture/PictureFingerprint.h"
#include "support/BenchTree.h"
#include "support/JpegFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <sys/resource.h>

#include <cstdio>

using namespace fotarium;
using namespace fotarium::bench;

namespace {

// User plus system time, in seconds. For the process itself it covers all its threads; for
// children it counts only those that have ended and been waited for.
double cpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin as it is built;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fotarium-fingerprint-XXXXXX"));
    std::printf("Making %d photos of 2048 x 1536...\n", count);
    std::fflush(stdout);
    QStringList files;
    // 200 photos make 20 scenes of 10 copies, saved at qualities 70, 73 and so on up to 97.
    const int scenes = std::max(1, count / 10);
    for (int scene = 0; scene < scenes; ++scene) {
        const QImage image = test::scene(scene, QSize(2048, 1536));
        for (int copy = 0; copy < count / scenes; ++copy) {
            files << dir.path() + QStringLiteral("/%1-%2.jpg").arg(scene).arg(copy);
            QFile file(files.back());
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(test::encodeJpeg(image, {.quality = 70 + 3 * copy}));
        }
    }
    // Read before djpeg starts, so that the difference holds its runs alone. It is halved below
    // because fastest is asked for two runs; change both numbers together.
    const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
    const double djpeg = fastest(2, [&] {
        // One shell runs the files in turn, and as it waits for each djpeg, their processor time
        // reaches our children's total.
        runCommand(QStringLiteral("sh"), {QStringLiteral("-c"),
                                          QStringLiteral("cd '%1' && for f in *.jpg; do djpeg -scale 1/8 -outfile /dev/null \"$f\"; done").arg(dir.path())});
    });
    // On a machine busy with other work the wall time says little; the CPU
    // time each side spent on the same files says what a core costs.
    const double djpegCpu = (cpuSeconds(RUSAGE_CHILDREN) - childrenBefore) / 2;
    double cpu = 1e9; // of the fastest run
    double best = 1e9;
    const double ours = fastest(3, [&] {
        QElapsedTimer timer;
        timer.start();
        const double before = cpuSeconds();
        WorkProgress progress;
        // Sized beforehand, so each index writes a slot of its own and the threads need no lock.
        std::vector<quint64> prints(std::size_t(files.size()));
        forEachInParallel(files.size(), progress.cancelled, [&](qint64 i) {
            prints[std::size_t(i)] = perceptualHash(decodeEighth(files[i]).image);
        });
        // Keeps the processor time of the quickest run, so that it belongs with the wall time it
        // is divided by below.
        if (const double wall = double(timer.nsecsElapsed()) / 1e9; wall < best) {
            best = wall;
            cpu = cpuSeconds() - before;
        }
    });
    const int cores = QThreadPool::globalInstance()->maxThreadCount();
    std::printf("%d files, %d cores; our CPU time %.3f s over %.3f s of wall time: %.2f cores busy"
                " (a machine busy with other work gives us less)\n",
                int(files.size()), cores, cpu, ours, cpu / ours);
    printFigure("Fingerprinting, wall time, every core", ours, nullptr, "djpeg -scale 1/8 on one core", djpeg);
    // Charges every core for the whole wall time, idle or not: 0.5 s on 8 cores counts as 4 s.
    printFigure("Fingerprinting, per core (wall x cores)", ours * cores, "<= 1.3x", "djpeg -scale 1/8", djpeg);
    printFigure("Fingerprinting, CPU time", cpu, "<= 1.3x", "djpeg -scale 1/8 CPU time", djpegCpu);
    return 0;
}
