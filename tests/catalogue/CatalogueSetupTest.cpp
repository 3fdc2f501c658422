#include "CatalogueTesting.h"

#include "catalogue/CatalogueSetup.h"
#include "catalogue/ListQueries.h"
#include "toolkit/DataPaths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace fotarium::test {
namespace {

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
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Fotarium.db"});
    EXPECT_EQ(queryColumn(fileName, QStringLiteral("PRAGMA journal_mode")), QStringList{"wal"});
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
        const QStringList before = QDir(QFileInfo(c.path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden);
        const QByteArray bytes = contents(c.path);
        EXPECT_FALSE(createEmptyCatalogue(c.path)) << c.name;
        EXPECT_EQ(contents(c.path), bytes) << c.name;
        EXPECT_EQ(QDir(QFileInfo(c.path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden), before) << c.name;
    }
}

} // namespace
} // namespace fotarium::test
