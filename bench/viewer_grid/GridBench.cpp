// The Search grid over 100,000 records: a title click (sort by the current
// column, then find the record that was current) by Name and by DateTime, and
// painting a full screen of rows through the cell delegate.
//
//   build/bench/viewer_grid/viewer_grid_bench [records]
#include "catalogue/CatalogueCommands.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"
#include "support/TempCatalogue.h"
#include "core/Settings.h"
#include "viewer/CatalogueGrid.h"
#include "viewer/PixGridDelegate.h"
#include "viewer/PixTableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace fotarium;

namespace {

// Calls prepare before the timer starts in each round, so only work counts towards the wall-clock
// milliseconds. At least one round is needed, as the result is read from the list of times.
template <typename Work, typename Prepare> double medianMs(int rounds, Work work, Prepare prepare)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With 5 rounds this is index 2, the exact middle; with 50 it is index 25, the upper of the
    // two middle times, not their average.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to come before the QApplication, which picks its platform plugin as it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;

    // Locals go in reverse order, so the catalogue outlives the database and dataset opened on it.
    test::TempCatalogue catalogue(test::realisticRows(records));
    Database database(catalogue.fileName());
    Dataset pix(database);
    pix.SetIndexFieldNames(QStringLiteral("Name"));
    openList(pix, ListQuery::AllRecords);
    pix.moveTo(pix.RecordCount() / 3);

    std::printf("Title click on %d records (sort by the current column, then Locate), median of 5:\n", records);
    for (const char* field : {"Name", "DateTime"}) {
        const double ms = medianMs(
            5,
            [&] {
                // Read before the order changes, since it identifies the record to find again
                // afterwards.
                const qint64 ref = pix.field(Field::Ref).AsInteger();
                pix.SetIndexFieldNames(QString::fromLatin1(field));
                pix.Locate(ref);
            },
            // Each round sorts afresh, from another order.
            [&] { pix.SetIndexFieldNames(QStringLiteral("Ref")); });
        std::printf("  by %-8s  %8.1f ms (goal 300 ms)\n", field, ms);
    }

    const Settings settings;
    PixTableModel model(pix, {Field::Tag, Field::Path, Field::Name, Field::DateTime, Field::Size, Field::Ref});
    PixGridDelegate delegate(pix, settings, {});
    CatalogueGrid grid(&model);
    // The view does not take ownership of its delegate; the delegate is declared earlier and so
    // outlives the grid.
    grid.setItemDelegate(&delegate);
    grid.resize(865, 574);
    grid.show();
    // Handles the events that showing the grid has queued, so that they stay out of the timed
    // rounds.
    QCoreApplication::processEvents();
    QImage screen(grid.size(), QImage::Format_RGB32);
    // Nothing scrolls between these rounds, so all 50 paint the same rows.
    const double paintMs = medianMs(
        50,
        [&] {
            QPainter painter(&screen);
            grid.render(&painter);
        },
        [] {});
    // Both end rows count, hence the 1: rows 10 to 34 make 25. The records must fill the viewport,
    // as rowAt gives -1 below the last row.
    const int rows = grid.rowAt(grid.viewport()->height() - 1) - grid.rowAt(0) + 1;
    std::printf("Painting the Search grid, 865 x 574 with %d rows: %.2f ms median of 50 (goal 16 ms)\n", rows,
                paintMs);
    // Rows not painted before: each round pages down first.
    int top = 0;
    const double pagedMs = medianMs(
        50,
        [&] {
            QPainter painter(&screen);
            grid.render(&painter);
        },
        [&] {
            // Moves on before scrolling, so with 25 rows a page the rounds start at rows 25, 50
            // and so on up to 1250. The scroll itself is not timed.
            top += rows;
            grid.scrollTo(model.index(top, 0), QAbstractItemView::PositionAtTop);
        });
    std::printf("The same, a new page of rows each time: %.2f ms median of 50 (goal 16 ms)\n", pagedMs);
    return 0;
}
