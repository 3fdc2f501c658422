/*
 * Sets up what a catalogue command runs against: a database file filled with the given rows, a
 * connection to it and an open dataset over the list asked for. Tests change the catalogue through
 * that dataset and read the outcome through a second connection, so they see what reached the
 * database.
 */
#include "CommandTesting.h"

#include "catalogue/CatalogueCommands.h"

#include "toolkit/Error.h"

#include <QFile>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace fotarium::test {

CommandFixture::CommandFixture(const std::vector<FixtureRow>& rows, const QString& sql)
    : catalogue(rows), db(catalogue.fileName()), pix(db)
{
    // As at start: the highest key over all records, then the list asked for.
    pix.SetSql(ListQuery::Design);
    pix.Open();
    maxRef = FindMaxRef(pix);
    pix.Close();
    pix.SetSql(sql);
    pix.Open();
    // The hook holds this fixture's address, so the fixture must stay where it was built for as
    // long as the dataset can post.
    pix.BeforePost = [this](Dataset& dataset) { assignKey(dataset, maxRef); };
}

void CommandFixture::makeReadOnly()
{
    // SQLite then refuses writes on this connection, while reads and other connections go on
    // working.
    db.exec(QStringLiteral("PRAGMA query_only = 1"));
}

QStringList CommandFixture::query(const QString& sql) const
{
    QStringList values;
    sqlite3* other = nullptr;
    sqlite3_open_v2(catalogue.fileName().toUtf8().constData(), &other, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(other, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        // A statement that does not prepare comes back as a value, so a failed comparison shows
        // SQLite's own words.
        values << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(other));
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            values << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(other);
    return values;
}

void setModified(const QString& file, const QDateTime& moment, long nanoseconds)
{
    // Access time comes first, modification time second.
    const timespec times[2] = {{moment.toSecsSinceEpoch(), nanoseconds}, {moment.toSecsSinceEpoch(), nanoseconds}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) != 0)
        throw Error(QStringLiteral("cannot set the time of %1").arg(file));
}

FixtureRow row(qint64 ref, const QString& name, const QString& dateTime, const QString& tag, const QString& path)
{
    FixtureRow fixture;
    fixture.Ref = ref;
    fixture.Name = name;
    fixture.Path = path;
    fixture.DateTime = dateTime;
    fixture.Tag = tag;
    return fixture;
}

QStringList tags(const CommandFixture& f)
{
    // A null tag shows as a dash: 1:- beside 2:y.
    return f.query(QStringLiteral("SELECT Ref || ':' || ifnull(Tag, '-') FROM MyPics ORDER BY Ref"));
}

} // namespace fotarium::test
