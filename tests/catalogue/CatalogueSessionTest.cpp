// The list read aside, on a thread of its own, against the list read at once.
#include "CatalogueTesting.h"

#include "catalogue/CatalogueSession.h"

#include <gtest/gtest.h>

namespace fotarium::test {
namespace {

TEST(CatalogueSession, ListReadAsideIsTheListReadNow)
{
    TempCatalogue catalogue(realisticRows(3000));
    const CatalogueSession now(catalogue.fileName());
    CatalogueSession aside(catalogue.fileName(), CatalogueSession::ListReading::Aside);
    aside.waitForList();
    aside.waitForList(); // read already: returns at once
    EXPECT_EQ(listedRefs(aside.Pix()), listedRefs(now.Pix()));
    EXPECT_EQ(aside.Pix().currentRow(), 0);
    EXPECT_TRUE(aside.Pix().Bof());
    EXPECT_FALSE(aside.Pix().Eof());
    // A session gone before anyone waited waits for its reader itself.
    const CatalogueSession unwaited(catalogue.fileName(), CatalogueSession::ListReading::Aside);
}

TEST(CatalogueSession, WhatTheReadAsideThrewComesOutOfEachWait)
{
    TempDir dir;
    const QString fileName = dir.path() + QStringLiteral("NoTag.db");
    writeCatalogueWithoutTag(fileName);

    QString readNow;
    try {
        CatalogueSession now(fileName);
        FAIL() << "the list was read";
    } catch (const std::exception& error) {
        readNow = QString::fromUtf8(error.what());
    }
    EXPECT_TRUE(readNow.contains(QStringLiteral("Tag"))) << qPrintable(readNow);

    CatalogueSession aside(fileName, CatalogueSession::ListReading::Aside);
    for (int wait = 0; wait < 2; ++wait) {
        try {
            aside.waitForList();
            ADD_FAILURE() << "the list was read";
        } catch (const std::exception& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), readNow);
        }
    }
    EXPECT_FALSE(aside.Pix().Active());
}

} // namespace
} // namespace fotarium::test
