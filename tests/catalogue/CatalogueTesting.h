// Helpers of the catalogue tests: a dataset over a temporary catalogue, and
// looks at the file that bypass the dataset.
#pragma once

#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "support/QtPrinters.h"
#include "support/TempCatalogue.h"
#include "core/Error.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace fotarium::test {

// A temporary catalogue with the given rows, its connection and a closed dataset.
struct CatalogueFixture {
    explicit CatalogueFixture(const std::vector<FixtureRow>& rows = {},
                              Database::OpenMode mode = Database::OpenMode::ReadWrite)
        : catalogue(rows), db(catalogue.fileName(), mode), pix(db)
    {
    }
    // Sets the query and the sort key, and opens.
    void open(const QString& sql, const QString& sortKey);

    TempCatalogue catalogue;
    Database db;
    Dataset pix;
};

// The Refs of the list in its present order.
std::vector<qint64> listedRefs(const Dataset& pix);

// Records what a listener hears, one text per event ("current 2", "moved 0 2").
class RecordingListener : public DatasetListener {
public:
    QStringList events;
    void listChanged() override { events << QStringLiteral("list"); }
    void rowInserted(int row) override { events << QStringLiteral("inserted %1").arg(row); }
    void rowRemoved(int row) override { events << QStringLiteral("removed %1").arg(row); }
    void rowChanged(int row) override { events << QStringLiteral("changed %1").arg(row); }
    void rowMoved(int from, int to) override { events << QStringLiteral("moved %1 %2").arg(from).arg(to); }
    void currentChanged(int row) override { events << QStringLiteral("current %1").arg(row); }
    void stateChanged() override { events << QStringLiteral("state"); }
};

} // namespace fotarium::test
