// A second start on the same catalogue asks the running program to come to
// the front; without an answer in time it says so instead of hanging.
#include "app/InstanceChannel.h"

#include "support/ScopedEnvironment.h"
#include "support/TempCatalogue.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace fotarium;

namespace {

// The second start blocks on its answer, as it does before any window: the
// running program's side needs this thread's events meanwhile.
bool askWhileServing(const QString& name, int timeoutMs)
{
    std::future<bool> asked = std::async(std::launch::async, [&] { return askToComeToFront(name, timeoutMs); });
    while (asked.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return asked.get();
}

} // namespace

TEST(InstanceChannel, TheRunningProgramIsAskedToComeToTheFrontAndAnswers)
{
    test::TempDir dir;
    const QString name = dir.path() + QStringLiteral("channel");
    QFile(name).open(QIODevice::WriteOnly); // what a program killed before its end leaves
    InstanceServer server(name);
    ASSERT_TRUE(server.listening());
    QSignalSpy asked(&server, &InstanceServer::frontRequested);
    EXPECT_TRUE(askWhileServing(name, 5000));
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(askWhileServing(name, 5000)); // and again, for a third start
    EXPECT_EQ(asked.count(), 2);
}

TEST(InstanceChannel, WithoutAnAnswerInTimeTheSecondStartGivesUp)
{
    test::TempDir dir;
    const QString name = dir.path() + QStringLiteral("channel");
    // Nobody listening (the first program stopped without a channel) ...
    EXPECT_FALSE(askWhileServing(name, 300));
    // ... or a program that takes the call and never answers (busy, or not ours).
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(name));
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(askWhileServing(name, 300));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
}

TEST(InstanceChannel, OneNamePerCatalogueWhateverThePathToIt)
{
    test::TempDir dir;
    const QString catalogue = dir.write(QStringLiteral("Data/Fotarium.db"));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("Data"), dir.path() + QStringLiteral("Link")));
    const QString name = instanceChannelName(catalogue);
    EXPECT_EQ(instanceChannelName(dir.path() + QStringLiteral("Link/Fotarium.db")), name);
    EXPECT_NE(instanceChannelName(dir.write(QStringLiteral("Other/Fotarium.db"))), name);
    EXPECT_LT(QFile::encodeName(name).size(), 108); // fits a local socket's address
}

// The program itself, started twice on one catalogue: the second opens no
// window, ends with status 0, and the first goes on.
TEST(SecondStart, HandsOverToTheRunningProgramAndEnds)
{
    test::TempCatalogue catalogue;
    const QString runtime = catalogue.dir().path() + QStringLiteral("run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    test::ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QProcess first;
    first.start(QStringLiteral(FOTARIUM_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted());
    const QString channel = instanceChannelName(catalogue.fileName());
    EXPECT_TRUE(channel.startsWith(runtime + QStringLiteral("/fotarium-")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(channel); }, 60000));

    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(FOTARIUM_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}
