// The "Pictures" page's thumbnails, against the tools and readers that set
// their floor, in one run:
// - a first screen of 48 thumbnails with a cold cache (6000 x 4000 JPEGs,
//   made, scaled and written to the shared cache) against djpeg -scale 1/8 of
//   the same files, one djpeg per core at a time;
// - the same screen from the cache against reading and decoding the same 48
//   PNG files with QImageReader;
// - scrolling the page over a list of a million records (placeholders where
//   a thumbnail is not ready): the 95th percentile of a screen's paint against
//   a page-down paint of the "View" grid on the same list, and the memory the
//   page takes above the list's own.
//
//   build/bench/viewer/viewer_thumbnail_bench [records] [catalogue file] [scrolling]
//
// With "scrolling" last, only the scrolling figures are measured.
#include "catalogue/CatalogueCommands.h"
#include "catalogue/CatalogueSetup.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"
#include "core/Settings.h"
#include "picture/Thumbnail.h"
#include "support/BenchTree.h"
#include "support/JpegFixtures.h"
#include "support/TempCatalogue.h"
#include "viewer/CatalogueGrid.h"
#include "viewer/PixGridDelegate.h"
#include "viewer/PixTableModel.h"
#include "viewer/ThumbnailGrid.h"
#include "viewer/ThumbnailLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace fotarium;

namespace {

constexpr int ScreenCount = 48;

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

// Seconds until the loader has every one of files, from an empty memory.
double screenFromLoader(const QStringList& files)
{
    ThumbnailLoader loader(ThumbnailSize::Normal, {});
    int ready = 0;
    QObject::connect(&loader, &ThumbnailLoader::thumbnailReady, [&] { ++ready; });
    QElapsedTimer timer;
    timer.start();
    loader.want(files);
    while (ready < files.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    for (const QString& file : files) {
        if (loader.thumbnail(file).isNull())
            std::abort(); // a failed thumbnail would make the figure meaningless
    }
    return seconds;
}

void thumbnailScreens()
{
    QTemporaryDir dir;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    test::JpegOptions options;
    options.quality = 90;
    const QByteArray photo = test::encodeJpeg(test::photoLike(6000, 4000), options);
    // One file under 48 names: each name is a picture of its own to the
    // cache, and the disk holds one.
    const QString first = dir.filePath(QStringLiteral("photo-00.jpg"));
    QFile out(first);
    if (!out.open(QIODevice::WriteOnly) || out.write(photo) != photo.size())
        std::abort();
    out.close();
    QStringList files{first};
    for (int i = 1; i < ScreenCount; ++i) {
        files << dir.filePath(QStringLiteral("photo-%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (::link(QFile::encodeName(first).constData(), QFile::encodeName(files.last()).constData()) != 0)
            std::abort();
    }
    const QString cache = thumbnailRoot();
    const int cores = std::max(1, QThread::idealThreadCount());
    std::printf("%d files of 6000 x 4000 (%.1f MB each), %d cores; the fastest of 3 runs\n", ScreenCount,
                double(photo.size()) / 1e6, cores);

    const double cold = bench::fastest(3, [&] { screenFromLoader(files); },
                                       [&] { QDir(cache).removeRecursively(); });
    const double djpeg = bench::fastest(3, [&] {
        bench::runCommand(QStringLiteral("sh"),
                          {QStringLiteral("-c"),
                           QStringLiteral("ls %1/photo-*.jpg | xargs -P %2 -n 1 djpeg -scale 1/8 -outfile /dev/null")
                               .arg(dir.path())
                               .arg(cores)});
    });
    bench::printFigure("first screen, cold cache", cold, "<= 1.5x", "djpeg -scale 1/8 over the cores", djpeg);

    QStringList cached;
    for (const QString& file : files)
        cached << cache + QStringLiteral("normal/") + thumbnailFileName(fileUri(QFile::encodeName(file)));
    const double warm = bench::fastest(3, [&] { screenFromLoader(files); });
    const double reading = bench::fastest(3, [&] {
        for (const QString& png : cached) {
            QImageReader reader(png);
            if (reader.read().isNull())
                std::abort();
        }
    });
    bench::printFigure("first screen, from the cache", warm, "<= 2x", "QImageReader of the 48 PNGs", reading);
}

double percentile(std::vector<double> times, double fraction)
{
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, size_t(double(times.size()) * fraction))];
}

void scrolling(int records, const QString& fileName)
{
    if (!QFile::exists(fileName)) {
        createEmptyCatalogue(fileName);
        test::fillCatalogue(fileName, test::realisticRows(records));
    }
    Database database(fileName, Database::OpenMode::ReadOnly);
    Dataset pix(database);
    openList(pix, ListQuery::AllRecords);
    pix.moveTo(pix.RecordCount() / 3);
    const Settings settings;

    // The "View" grid: Tag and Name, at its design size.
    PixTableModel viewModel(pix, {Field::Tag, Field::Name});
    PixGridDelegate delegate(pix, settings, {});
    CatalogueGrid view;
    view.setPixModel(&viewModel);
    view.setItemDelegate(&delegate);
    view.resize(202, 570);
    view.show();
    QCoreApplication::processEvents();
    QImage viewScreen(view.size(), QImage::Format_RGB32);
    const int rows = view.rowAt(view.viewport()->height() - 1) - view.rowAt(0) + 1;
    std::vector<double> viewTimes;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer timer;
        timer.start();
        pix.moveTo(std::min(pix.currentRow() + rows, pix.RecordCount() - 1));
        QCoreApplication::processEvents();
        QPainter painter(&viewScreen);
        view.render(&painter);
        viewTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    view.hide();
    QCoreApplication::processEvents();
    const double listMiB = residentMiB();

    // The page, at the size the window gives it; the records' files are not
    // there, so every thumbnail stays a placeholder or a cross.
    ThumbnailLoader loader(ThumbnailSize::Normal, {});
    PixTableModel model(pix, {Field::Name});
    ThumbnailGrid page(&model, &loader);
    page.resize(1180, 640);
    page.show();
    QCoreApplication::processEvents();
    QImage screen(page.size(), QImage::Format_RGB32);
    std::vector<double> pageTimes;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        page.verticalScrollBar()->setValue(page.verticalScrollBar()->value() + page.verticalScrollBar()->pageStep());
        QCoreApplication::processEvents();
        QPainter painter(&screen);
        page.render(&painter);
        pageTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double pageMiB = residentMiB();
    std::printf("%d records\n", pix.RecordCount());
    const double viewPageDown = percentile(viewTimes, 0.5);
    const double p95 = percentile(pageTimes, 0.95);
    std::printf("  scrolling \"Pictures\", p95 of a screen's paint  %8.2f ms   \"View\" grid page down (median) %.2f ms: "
                "%.2fx   (goal <= 2x)\n",
                p95, viewPageDown, p95 / viewPageDown);
    std::printf("  memory of the page above the list's own       %8.1f MiB  (list %.1f MiB; goal <= 64 MiB)\n",
                pageMiB - listMiB, listMiB);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString fileName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("Fotarium.db"));
    if (argc <= 3 || qstrcmp(argv[3], "scrolling") != 0)
        thumbnailScreens();
    scrolling(records, fileName);
    return 0;
}
