// The "Search" grid over a catalogue as the benchmarks of the grid and of the
// review window measure it: every record, sorted by Name, the current record
// a third of the way down, shown at the grid's size in the window.
#pragma once

#include "catalogue/CatalogueSetup.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/CatalogueCommands.h"
#include "catalogue/ListQueries.h"
#include "core/Settings.h"
#include "support/TempCatalogue.h"
#include "viewer/CatalogueGrid.h"
#include "viewer/PixGridDelegate.h"
#include "viewer/PixTableModel.h"

#include <QFile>

#include <memory>

namespace fotarium::bench {

struct SearchGrid {
    // Makes the catalogue with as many records as users' collections hold
    // when there is none at fileName.
    SearchGrid(const QString& fileName, int records)
    {
        if (!QFile::exists(fileName)) {
            createEmptyCatalogue(fileName);
            test::fillCatalogue(fileName, test::realisticRows(records));
        }
        database = std::make_unique<Database>(fileName, Database::OpenMode::ReadOnly);
        pix = std::make_unique<Dataset>(*database);
        pix->SetIndexFieldNames(QStringLiteral("Name"));
        openList(*pix, ListQuery::AllRecords);
        pix->moveTo(pix->RecordCount() / 3);
        model = std::make_unique<PixTableModel>(
            *pix, std::vector<Field>{Field::Tag, Field::Path, Field::Name, Field::DateTime, Field::Size, Field::Ref});
        delegate = std::make_unique<PixGridDelegate>(*pix, settings, nullptr);
        grid = std::make_unique<CatalogueGrid>();
        grid->setPixModel(model.get());
        grid->setItemDelegate(delegate.get());
        grid->resize(865, 574);
        grid->show();
    }

    // Rows on one page of the grid: what a page down moves by.
    int pageRows() const { return grid->rowAt(grid->viewport()->height() - 1) - grid->rowAt(0) + 1; }

    const Settings settings;
    std::unique_ptr<Database> database;
    std::unique_ptr<Dataset> pix;
    std::unique_ptr<PixTableModel> model;
    std::unique_ptr<PixGridDelegate> delegate;
    std::unique_ptr<CatalogueGrid> grid;
};

} // namespace fotarium::bench
