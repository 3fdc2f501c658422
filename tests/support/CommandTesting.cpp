/*
 * Supports the command tests with a catalogue filled from given rows and a dataset opened on it,
 * plus helpers that build rows, set file times and read results back. The constructor first finds
 * the highest key, then opens the wanted list, and new records get their keys from there.
 */
#include "support/CommandTesting.h"

#include "catalogue/CatalogueCommands.h"
#include "core/Error.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace fotarium::test {

CommandFixture::CommandFixture(const std::vector<FixtureRow>& rows, const QString& sql)
    : catalogue(rows), db(catalogue.fileName()), pix(db)
{
    // As at start: the highest key over all records, then the list asked for.
    pix.SetSql(ListQuery::AllRecords);
    pix.Open();
    // Taken over all records, because the list opened next may leave out the one with the highest
    // key.
    maxRef = FindMaxRef(pix);
    pix.Close();
    pix.SetSql(sql);
    pix.Open();
    // The handler keeps a pointer to this fixture, so the fixture must stay where it was built.
    pix.BeforePost = [this](Dataset& dataset) { assignKey(dataset, maxRef); };
}

void CommandFixture::makeReadOnly()
{
    // SQLite then refuses writes on this connection, which lets a test see a command's write fail.
    db.exec(QStringLiteral("PRAGMA query_only = 1"));
}

QStringList CommandFixture::query(const QString& sql) const
{
    return queryColumn(catalogue.fileName(), sql);
}

void setModified(const QString& file, const QDateTime& moment, long nanoseconds)
{
    // Whole seconds come from moment and the fraction from nanoseconds; milliseconds in moment are
    // dropped.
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
    // Joining NULL to a text gives NULL in SQL, so a missing tag is turned into a dash: record 3
    // without one reads 3:-.
    return f.query(QStringLiteral("SELECT Ref || ':' || ifnull(Tag, '-') FROM MyPics ORDER BY Ref"));
}

} // namespace fotarium::test
