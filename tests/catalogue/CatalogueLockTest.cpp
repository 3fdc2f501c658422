// One program per catalogue: the lock beside the catalogue is taken by the
// first, refused to the second, freed when the first ends, and never taken
// through something that is no regular file of ours.
#include "catalogue/CatalogueLock.h"
#include "core/Error.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace fotarium {
namespace {

using State = CatalogueLock::State;

TEST(CatalogueLock, TheSecondIsRefusedUntilTheFirstEnds)
{
    test::TempDir dir;
    const QString catalogue = dir.write(QStringLiteral("Fotarium.db"));
    auto first = std::make_unique<CatalogueLock>(catalogue);
    EXPECT_EQ(first->state(), State::Held);
    EXPECT_EQ(CatalogueLock::fileName(catalogue), catalogue + QStringLiteral("-lock"));
    EXPECT_TRUE(QFileInfo(catalogue + QStringLiteral("-lock")).isFile());
    EXPECT_EQ(CatalogueLock(catalogue).state(), State::HeldElsewhere);
    // The same catalogue reached through a link to its folder locks the same file.
    ASSERT_TRUE(QFile::link(dir.path().chopped(1), dir.path() + QStringLiteral("via")));
    EXPECT_EQ(CatalogueLock(dir.path() + QStringLiteral("via/Fotarium.db")).state(), State::HeldElsewhere);
    first.reset();
    EXPECT_EQ(CatalogueLock(catalogue).state(), State::Held);
    EXPECT_TRUE(QFileInfo(catalogue + QStringLiteral("-lock")).isFile()); // kept, so that all lock the same file
}

TEST(CatalogueLock, WhatIsNoRegularFileAtTheLockIsRefusedAndLeftAlone)
{
    const struct {
        const char* what;
        std::function<void(const QString& lockFile, const QString& folder)> make;
        QString reason;
    } cases[] = {
        {"a link to a file that is not there",
         [](const QString& lockFile, const QString& folder) { QFile::link(folder + "elsewhere", lockFile); },
         QStringLiteral("it is a symbolic link, not a file")},
        {"a link to a regular file",
         [](const QString& lockFile, const QString& folder) {
             QFile(folder + "elsewhere").open(QIODevice::WriteOnly);
             QFile::link(folder + "elsewhere", lockFile);
         },
         QStringLiteral("it is a symbolic link, not a file")},
        {"a fifo", [](const QString& lockFile, const QString&) { ::mkfifo(QFile::encodeName(lockFile).constData(), 0644); },
         QStringLiteral("it is a fifo, not a file")},
        {"a folder", [](const QString& lockFile, const QString&) { QDir().mkpath(lockFile); },
         QStringLiteral("Is a directory")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const QString catalogue = dir.write(QStringLiteral("Fotarium.db"));
        const QString lockFile = CatalogueLock::fileName(catalogue);
        c.make(lockFile, dir.path());
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        try {
            CatalogueLock lock(catalogue);
            ADD_FAILURE() << "locked";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Cannot lock the catalogue with %1: %2").arg(lockFile, c.reason));
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    }
}

} // namespace
} // namespace fotarium
