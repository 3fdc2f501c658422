// The Search grid over 100,000 records (or as many as asked for): a title
// click (sort by the current column, then find the record that was current)
// by Name and by DateTime, the moves that must stay cheaper than a title
// click (a page down, the last record, a count click), and painting a full
// screen of rows through the cell delegate. The grid is shown throughout and
// follows the dataset as it does in the program.
//
//   build/bench/viewer/viewer_grid_bench [records] [catalogue file]
//
// A catalogue file that does not exist yet is made with that many records and
// kept, so that a large one is made once and reused.
#include "catalogue/CatalogueCommands.h"
#include "catalogue/Dataset.h"
#include "MedianTime.h"
#include "SearchGrid.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace fotarium;

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir dir;
    const QString fileName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("Fotarium.db"));
    bench::SearchGrid search(fileName, records);
    Dataset& pix = *search.pix;
    CatalogueGrid& grid = *search.grid;
    PixTableModel& model = *search.model;
    QCoreApplication::processEvents();
    QImage screen(grid.size(), QImage::Format_RGB32);
    const auto paint = [&] {
        QCoreApplication::processEvents();
        QPainter painter(&screen);
        grid.render(&painter);
    };
    const int rows = search.pageRows();

    std::printf("%d records; each figure the median of 5 runs, the grid repainted after it\n", pix.RecordCount());
    double byDateTime = 0;
    for (const char* field : {"DateTime", "Name"}) {
        const double ms = medianMs(
            5,
            [&] {
                const qint64 ref = pix.field(Field::Ref).AsInteger();
                pix.SetIndexFieldNames(QString::fromLatin1(field));
                pix.Locate(ref);
                paint();
            },
            // Each round sorts afresh, from another order.
            [&] { pix.SetIndexFieldNames(QStringLiteral("Ref")); });
        if (byDateTime == 0)
            byDateTime = ms;
        std::printf("  title click by %-8s  %8.1f ms   by DateTime %.1f ms: %.2fx   (goal <= 2x)\n", field, ms,
                    byDateTime, ms / byDateTime);
    }
    const auto cheaper = [&](const char* what, double ms) {
        std::printf("  %-24s  %8.1f ms   title click by DateTime %.1f ms: %.2fx   (goal < 1x)\n", what, ms, byDateTime,
                    ms / byDateTime);
    };
    cheaper("page down", medianMs(5, [&] {
        pix.moveTo(std::min(pix.currentRow() + rows, pix.RecordCount() - 1));
        paint();
    }, [] {}));
    cheaper("last record", medianMs(5, [&] {
        pix.Last();
        paint();
    }, [&] { pix.First(); paint(); }));
    cheaper("count click", medianMs(5, [&] {
        countRecords(pix);
        paint();
    }, [&] { pix.First(); paint(); }));

    const double paintMs = medianMs(50, [&] { paint(); });
    std::printf("Painting the Search grid, 865 x 574 with %d rows: %.2f ms median of 50 (goal 16 ms)\n", rows,
                paintMs);
    // Rows not painted before: each round pages down first.
    int top = 0;
    const double pagedMs = medianMs(50, [&] { paint(); }, [&] {
        top += rows;
        grid.scrollTo(model.index(top, 0), QAbstractItemView::PositionAtTop);
    });
    std::printf("The same, a new page of rows each time: %.2f ms median of 50 (goal 16 ms)\n", pagedMs);
    return 0;
}
