/*
 * Checks the making of an empty catalogue at two levels: createEmptyCatalogue() called directly,
 * and the set-up program run as a process of its own. The direct tests look at the resulting file
 * through separate queries and plain file reads, so they do not depend on what the function says
 * about itself. A return of true means that a catalogue was made, false that something was already
 * at the path and was left alone. The program's runs build on each other, because the second finds
 * what the first made.
 */
#include "CatalogueTesting.h"

#include "catalogue/CatalogueSetup.h"
#include "catalogue/ListQueries.h"
#include "core/DataPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gmock/gmock.h>

namespace fotarium::test {
namespace {

// A folder cannot be opened for reading, so it yields the fixed text both before and after, and
// the comparison still works for it. The text also keeps an unreadable file apart from an empty
// one.
QByteArray contents(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

TEST(CatalogueSetup, MakesTheFolderAndAnEmptyMyPicsInWalMode)
{
    TempDir dir;
    const QString fileName = databaseFileName();
    EXPECT_TRUE(createEmptyCatalogue(fileName));
    // Listed before the queries below open the file. SQLite removes the -wal and -shm files when
    // the last connection closes, so the database should stand alone here.
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Fotarium.db"});
    EXPECT_EQ(queryColumn(fileName, QStringLiteral("PRAGMA journal_mode")), QStringList{"wal"});
    // The two digits are the notnull and pk flags: "11" for Ref means NOT NULL and primary key,
    // "00" means neither. The name notnull is quoted because it is also an SQL operator.
    EXPECT_EQ(queryColumn(fileName, QStringLiteral("SELECT name || ' ' || type || ' ' || \"notnull\" || pk FROM pragma_table_info('MyPics')")),
              (QStringList{"Ref INTEGER 11", "ID INTEGER 00", "Name TEXT 00", "Path TEXT 00", "Tag TEXT 00", "DateTime TEXT 00", "Size REAL 00"}));
    // Tag compares exactly: "Y" is not "y".
    fillCatalogue(fileName, {{.Ref = 1, .Tag = QStringLiteral("Y")}});
    EXPECT_EQ(queryColumn(fileName, ListQuery::Tagged), QStringList());
}

TEST(CatalogueSetup, LeavesWhateverIsAlreadyThereUntouched)
{
    TempDir dir;
    TempCatalogue catalogue({{.Ref = 3, .Name = QStringLiteral("x")}});
    const QByteArray notes("my own notes\r\n");
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"a catalogue", catalogue.fileName()},
        {"another file", dir.write(QStringLiteral("notes.db"), notes)},
        {"a folder", dir.write(QStringLiteral("folder.db/inside"), notes).chopped(7)},
    };
    for (const auto& c : cases) {
        // The whole surrounding folder is compared, hidden entries included, so a journal or
        // temporary file left beside the path would show up too.
        const QStringList before = QDir(QFileInfo(c.path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden);
        const QByteArray bytes = contents(c.path);
        EXPECT_FALSE(createEmptyCatalogue(c.path)) << c.name;
        EXPECT_EQ(contents(c.path), bytes) << c.name;
        EXPECT_EQ(QDir(QFileInfo(c.path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden), before) << c.name;
    }
}

TEST(CatalogueSetup, TheExecutableSaysWhatItDidAndFailsWithAReason)
{
    TempDir dir;
    const QString blocked = dir.write(QStringLiteral("blocked")); // a file where a folder must go
    // The order matters: the first two runs share a data folder, so the second meets the catalogue
    // made by the first. Finding it there counts as success, with exit code 0.
    const struct {
        QString dataHome;
        int exitCode;
        const char* says;
    } runs[] = {
        {dir.path() + QStringLiteral("xdg"), 0, "Made the empty catalogue"},
        {dir.path() + QStringLiteral("xdg"), 0, "is already there"},
        {blocked, 1, "fotarium-setup: Cannot make the folder"},
    };
    for (const auto& run : runs) {
        QProcess setup;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set in the child's environment alone, so the test process keeps its own data folder.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), run.dataHome);
        setup.setProcessEnvironment(environment);
        setup.start(QStringLiteral(FOTARIUM_SETUP_PROGRAM), {});
        // Fatal, since the exit code of a program that never started or is still running after 30
        // seconds would tell nothing.
        ASSERT_TRUE(setup.waitForFinished(30000));
        EXPECT_EQ(setup.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(setup.exitCode(), run.exitCode) << run.says;
        // Both streams are joined, so the test does not fix which of them carries a message.
        const QString said = QString::fromUtf8(setup.readAllStandardOutput() + setup.readAllStandardError());
        EXPECT_THAT(said.toStdString(), ::testing::HasSubstr(run.says));
        EXPECT_THAT(said.toStdString(), ::testing::HasSubstr((run.dataHome + QStringLiteral("/Fotarium/Data")).toStdString()));
    }
}

} // namespace
} // namespace fotarium::test
