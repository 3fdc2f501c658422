/*
 * Runs the update command on a temporary program folder, with recorders in place of the real
 * dialogs and system calls. Both ways in look for the updater in that folder first and show a
 * notice if it is missing or cannot be run. askAndStart() then asks, starts the updater on yes and
 * returns true so that its caller closes the window; startAndQuit() starts it without asking and
 * quits by itself. The recorders belong to the fixture, so their lists grow over several commands
 * within one test.
 */
#include "app/UpdateCommand.h"

#include "support/TempDir.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedSystemSeam.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace fotarium;

namespace {

const char* question = "Close and then use the UpGrader program\r\n\r\n (which opens now)\r\n\r\n"
                       " to download the product update ?";

class UpdateCommandTest : public ::testing::Test {
protected:
    // Only builds the path. The folder exists once placeUpdater() or mkpath() has made it.
    QString programFolder() const { return dir.path() + QStringLiteral("bin/"); }

    QString placeUpdater(const QString& name, QFileDevice::Permissions permissions) const
    {
        const QString file = dir.write(QStringLiteral("bin/") + name, "#!/bin/sh\n");
        QFile::setPermissions(file, permissions);
        return file;
    }

    UpdateCommand command() { return UpdateCommand(programFolder(), dialogs, system); }

    test::TempDir dir;
    ScriptedDialogs dialogs;
    ScriptedSystemSeam system;
};

constexpr auto readWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
constexpr auto executable = readWrite | QFileDevice::ExeOwner | QFileDevice::ExeGroup;

TEST_F(UpdateCommandTest, MissingUpdaterIsExplainedAndNothingElseHappens)
{
    // The folder exists but is empty, so it is the updater that is missing and not the folder.
    QDir().mkpath(programFolder());
    // One in the working folder does not count: only the program's own folder is searched.
    const QString elsewhere = dir.write(QStringLiteral("UpDater.Exe"), "#!/bin/sh\n");
    QFile::setPermissions(elsewhere, executable);
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());

    EXPECT_FALSE(command().askAndStart());
    command().startAndQuit();
    // The working folder belongs to the whole process. It is restored before the first ASSERT,
    // which could leave the test early and let later tests run in a deleted folder.
    QDir::setCurrent(oldCurrent);

    // One notice per call, in call order: askAndStart() gives three paragraphs, startAndQuit() the
    // same text on one line.
    const QStringList notices = dialogs.texts(QStringLiteral("notice"));
    ASSERT_EQ(notices.size(), 2);
    const QStringList paragraphs = notices[0].split(QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(paragraphs.size(), 3) << notices[0].toStdString();
    EXPECT_TRUE(paragraphs[0].contains(QStringLiteral("download")));
    EXPECT_EQ(paragraphs[1], QStringLiteral(" https://www.example.com/fotarium/updater/"));
    EXPECT_TRUE(paragraphs[2].contains(programFolder()));
    EXPECT_FALSE(notices[1].contains(QLatin1Char('\n')) || notices[1].contains(QLatin1Char('\r')));
    // The second paragraph begins with a blank of its own, so the joined line has two blanks
    // before the address.
    EXPECT_EQ(notices[1], paragraphs.join(QLatin1Char(' ')));
    EXPECT_TRUE(dialogs.texts(QStringLiteral("askYesNo")).isEmpty());
    EXPECT_TRUE(system.started.isEmpty());
    EXPECT_EQ(system.quits, 0);
}

TEST_F(UpdateCommandTest, UpdaterThatCannotBeRunIsNotStarted)
{
    // No x bit at all: even root may not run it.
    const QString updater = placeUpdater(QStringLiteral("UpDater.Exe"), readWrite);
    EXPECT_FALSE(command().askAndStart());
    command().startAndQuit();
    // With the file gone, the next search can only find the folder made below.
    QFile::remove(updater);
    // Folders normally carry the x bit, so a check of permissions alone would accept this one.
    QDir().mkpath(programFolder() + QStringLiteral("updater.exe/inside")); // a folder of that name
    EXPECT_FALSE(command().askAndStart());

    const QStringList notices = dialogs.texts(QStringLiteral("notice"));
    ASSERT_EQ(notices.size(), 3);
    EXPECT_TRUE(notices[0].contains(updater) && notices[0].contains(QStringLiteral("not an executable file")));
    EXPECT_FALSE(notices[1].contains(QLatin1Char('\n')));
    EXPECT_TRUE(notices[2].contains(programFolder() + QStringLiteral("updater.exe")));
    EXPECT_TRUE(dialogs.texts(QStringLiteral("askYesNo")).isEmpty());
    EXPECT_TRUE(system.started.isEmpty());
    EXPECT_EQ(system.quits, 0);
}

TEST_F(UpdateCommandTest, UpDate1AsksAndStartsTheUpdaterOnlyOnYes)
{
    const QString updater = placeUpdater(QStringLiteral("updater.EXE"), executable); // any letter case
    // Answers are used up in order: the first call gets no, the second yes.
    dialogs.answers = {false, true};
    EXPECT_FALSE(command().askAndStart());
    EXPECT_TRUE(system.started.isEmpty());
    EXPECT_TRUE(command().askAndStart()) << "the caller now closes the main window";
    EXPECT_EQ(dialogs.texts(QStringLiteral("askYesNo")), QStringList(2, QString::fromLatin1(question)));
    // The path started carries the name as it is spelled on disk, since letter case matters when
    // the file is run.
    EXPECT_EQ(system.started, QStringList{updater});
    EXPECT_EQ(system.quits, 0) << "the main window closes normally instead";
}

TEST_F(UpdateCommandTest, UpDate2StartsTheUpdaterWithoutAskingAndEndsAtOnce)
{
    const QString updater = placeUpdater(QStringLiteral("UpDater.Exe"), executable);
    command().startAndQuit();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(system.started, QStringList{updater});
    EXPECT_EQ(system.quits, 1);
}

TEST_F(UpdateCommandTest, FailedStartIsReportedAndTheProgramStays)
{
    // Still records the attempt through the base class but reports failure, so the test can tell a
    // failed start from one never tried.
    struct FailingSystem : ScriptedSystemSeam {
        bool startDetached(const QString& program) override
        {
            ScriptedSystemSeam::startDetached(program);
            return false;
        }
    } failing;
    placeUpdater(QStringLiteral("UpDater.Exe"), executable);
    // One answer is enough, because startAndQuit() does not ask.
    dialogs.answers = {true};
    EXPECT_FALSE(UpdateCommand(programFolder(), dialogs, failing).askAndStart());
    UpdateCommand(programFolder(), dialogs, failing).startAndQuit();
    EXPECT_EQ(failing.started.size(), 2);
    // Quitting after a failed start would leave the user with neither program.
    EXPECT_EQ(failing.quits, 0);
    EXPECT_EQ(dialogs.texts(QStringLiteral("error")).size(), 2);
}

} // namespace
