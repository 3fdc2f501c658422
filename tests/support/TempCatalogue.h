// Catalogue fixtures for tests and benchmarks: a temporary catalogue made by
// the set-up step in a private data folder, and rows written straight into it
// by SQL (one transaction), not through the dataset under test.
//
//   TempCatalogue catalogue({{.Ref = 1, .Name = "a.jpg", .Path = "/p/"},
//                            {.Ref = 2, .Name = "b.jpg", .Tag = "y"}});
//   Database db(catalogue.fileName());
#pragma once

#include "support/TempDir.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace fotarium::test {

// One MyPics row. A null QString or an empty optional is written as NULL.
// DateTime is the stored text ("2014-07-12 10:30:00.000" or "2014-07-12"), so
// that a fixture can also write texts the program would not.
struct FixtureRow {
    qint64 Ref = 0;
    std::optional<qint64> ID{};
    QString Name{};
    QString Path{};
    QString Tag{};
    QString DateTime{};
    std::optional<double> Size{};
};

// Adds the rows to MyPics of an existing catalogue in one transaction.
void fillCatalogue(const QString& fileName, const std::vector<FixtureRow>& rows);

// Makes at `fileName` a catalogue whose MyPics lacks the column Tag: the
// connection accepts it, its list cannot be read.
void writeCatalogueWithoutTag(const QString& fileName);

// The first column of every row of a query, as text ("NULL" for null), read
// on a read-only connection of its own, past the dataset under test.
QStringList queryColumn(const QString& fileName, const QString& sql);

// `count` rows that look like a real collection, the same for the same count:
// Refs 1..count in random order of names, a few hundred folders, camera file
// names that repeat across folders, times over fifteen years (some exactly at
// midnight), sizes in kB, about one record in twenty tagged "y".
std::vector<FixtureRow> realisticRows(int count);

// A temporary data folder (XDG_DATA_HOME points into it while this lives)
// holding the catalogue as the set-up step makes it, filled with `rows`.
// fileName() is then databaseFileName().
class TempCatalogue {
public:
    explicit TempCatalogue(const std::vector<FixtureRow>& rows = {});
    const QString& fileName() const { return fileName_; }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    QString fileName_;
};

} // namespace fotarium::test
