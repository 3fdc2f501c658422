/*
 * Makes throwaway folder trees for the benchmarks, times work inside the program or as a separate
 * command, and prints the figures. The constructor puts the tree and the scratch folder under one
 * base folder with a unique name, and the destructor removes that base with all that was added
 * since. Times are in seconds throughout, so the results of the two timers go to printFigure
 * unchanged.
 */
#include "support/BenchTree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace fotarium::bench {

namespace {

void makeFile(const QByteArray& path, off_t size)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    // Sets the length without writing data: the contents read as zeros, and large files are quick
    // to make.
    if (fd < 0 || ::ftruncate(fd, size) != 0)
        throw std::runtime_error("cannot make " + path.toStdString());
    ::close(fd);
}

} // namespace

BenchTree::BenchTree(int folders, int filesPerFolder, int matchingPerFolder)
{
    // mkdtemp writes the unique name over the X's in place, so base_ can be read only after the
    // call.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/fotarium-bench-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder under /tmp");
    base_ = QFile::decodeName(pattern);
    root_ = base_ + QStringLiteral("/tree");
    scratch_ = base_ + QStringLiteral("/scratch");
    QDir().mkpath(scratch_);
    int made = 0;
    for (int folder = 0; folder < folders; ++folder) {
        // Folder 257 becomes Top2/Folder57/.
        const QString path = QStringLiteral("%1/Top%2/Folder%3/").arg(root_).arg(folder / 100).arg(folder % 100, 2, 10, QLatin1Char('0'));
        QDir().mkpath(path);
        const QByteArray bytes = QFile::encodeName(path);
        for (int file = 0; file < filesPerFolder; ++file, ++made) {
            // With 6 of 10 matching, files 0 and 4 end in .JPG, 1, 2, 3 and 5 in .jpg, and 6 to 9
            // in .png.
            const char* extension = file >= matchingPerFolder ? ".png" : (file % 4 == 0 ? ".JPG" : ".jpg");
            makeFile(bytes + "IMG_" + QByteArray::number(made) + extension, 50'000 + (made % 997) * 1'003);
        }
    }
}

BenchTree::~BenchTree()
{
    QDir(base_).removeRecursively();
}

double fastest(int runs, const std::function<void()>& work, const std::function<void()>& prepare)
{
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

double runCommand(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // -1 lifts the default limit of 30 seconds; a program that cannot start also ends here.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed");
    return double(timer.nsecsElapsed()) / 1e9;
}

void printFigure(const char* what, double seconds, const char* goal, const char* against, double comparison)
{
    std::printf("%-44s %7.3f s", what, seconds);
    if (against)
        std::printf("   %s %.3f s: %.2fx", against, comparison, seconds / comparison);
    if (goal)
        std::printf("   (goal %s)", goal);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace fotarium::bench
