// Helpers of the command tests: a dataset over a temporary catalogue, set up
// as the program does at start, and looks at the file past the dataset.
#pragma once

#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"
#include "support/TempCatalogue.h"

#include <QDateTime>
#include <QStringList>

#include <ostream>
#include <vector>

// Readable texts in the tests' failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace fotarium::test {

// A temporary catalogue with the given rows and the dataset over it, opened
// on sql, sorted by "Name", with the program's key assignment.
struct CommandFixture {
    explicit CommandFixture(const std::vector<FixtureRow>& rows = {}, const QString& sql = ListQuery::AllRecords);

    // Makes the connection refuse every change from now on, as a catalogue
    // that turned read-only does.
    void makeReadOnly();

    // The first column of a query, read past the dataset ("NULL" for null).
    QStringList query(const QString& sql) const;

    TempCatalogue catalogue;
    Database db;
    Dataset pix;
    qint64 maxRef = 0;
};

// Sets a file's modification time (and access time).
void setModified(const QString& file, const QDateTime& moment, long nanoseconds = 0);

// Rows with these Refs, Names, stored dates and tags, in folder path.
FixtureRow row(qint64 ref, const QString& name, const QString& dateTime = {}, const QString& tag = {},
               const QString& path = QStringLiteral("/p/"));

// "Ref:Tag" of every stored row in key order, "-" for null.
QStringList tags(const CommandFixture& f);

} // namespace fotarium::test
