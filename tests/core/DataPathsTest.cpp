/*
 * Checks where data, settings, state, cache, log and resources are looked for, using folders laid
 * out under a temporary root. The XDG variables choose the data, state and cache folders, and
 * TempDir has them point below its own path. The resource and log lookups take the program's
 * folder as an argument, so made-up layouts can be tried.
 */
#include "core/DataPaths.h"
#include "support/ImmutableFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace fotarium;

TEST(DataPaths, FollowXdgDataHome)
{
    test::TempDir dir;
    // Folder names end in a slash, so a file name can be appended as it is.
    EXPECT_EQ(dataFolder(), dir.path() + "xdg/Fotarium/Data/");
    EXPECT_EQ(databaseFileName(), dir.path() + "xdg/Fotarium/Data/Fotarium.db");
    EXPECT_EQ(settingsFileName(), dir.path() + "xdg/Fotarium/Data/Fotarium.Ini");
    EXPECT_EQ(stateFolder(), dir.path() + "state/Fotarium/");
    EXPECT_EQ(cacheFolder(), dir.path() + "cache/Fotarium/");
}

TEST(DataPaths, FallBackToHomeWhenUnsetOrRelative)
{
    test::TempDir dir;
    // A relative value would depend on the working directory, so it counts as unset.
    qputenv("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(dataFolder(), QDir::homePath() + "/.local/share/Fotarium/Data/");
    qputenv("XDG_STATE_HOME", "relative/path");
    EXPECT_EQ(stateFolder(), QDir::homePath() + "/.local/state/Fotarium/");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(stateFolder(), QDir::homePath() + "/.local/state/Fotarium/");
    qputenv("XDG_CACHE_HOME", "relative/path");
    EXPECT_EQ(cacheFolder(), QDir::homePath() + "/.cache/Fotarium/");
}

// The layouts and the logo: beside the program when any of them is there (a
// build tree), else in the installed share/fotarium/, else beside the program.
TEST(DataPaths, ResourceFolderPrefersBesideTheProgram)
{
    struct Case {
        const char* what;
        QStringList files;
        const char* expected;
    };
    // One file beside the program is enough, even if share/fotarium/ has the same one. In the last
    // case share/fotarium is a plain file, so it cannot serve as the folder.
    const Case cases[] = {
        {"build tree", {"bin/RptPix.fr3", "bin/RptMsg.fr3", "bin/Logo.Jpg"}, "bin/"},
        {"only the logo beside", {"bin/Logo.Jpg", "share/fotarium/Logo.Jpg"}, "bin/"},
        {"installed", {"bin/fotarium", "share/fotarium/RptPix.fr3"}, "share/fotarium/"},
        {"neither", {"bin/fotarium"}, "bin/"},
        {"share is a file", {"bin/fotarium", "share/fotarium"}, "bin/"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        for (const QString& file : c.files)
            dir.write(file);
        EXPECT_EQ(resourceFolder(dir.path() + "bin/"), dir.path() + c.expected) << c.what;
    }
}

TEST(DataPaths, LogBesideTheProgramUnlessItsFolderIsReadOnly)
{
    test::TempDir dir;
    const QString bin = QFileInfo(dir.write("bin/fotarium")).path() + "/";
    EXPECT_EQ(logFileName(bin), bin + "fotarium.Log");
    // Asking for the log's name must not make the state folder while the program's own folder can
    // be written.
    EXPECT_FALSE(QFileInfo::exists(stateFolder()));

    // Root may write anywhere by the permission bits; an immutable folder
    // stands for a read-only /usr/bin.
    test::ImmutableFile readOnly(bin);
    if (!readOnly.active())
        GTEST_SKIP() << "chattr +i is refused on this file system: the read-only program folder was not tried";
    EXPECT_EQ(logFileName(bin), dir.path() + "state/Fotarium/fotarium.Log");
    EXPECT_TRUE(QFileInfo(stateFolder()).isDir()); // made, so that the log can be written
}
