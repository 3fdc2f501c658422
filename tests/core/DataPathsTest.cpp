#include "core/DataPaths.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace fotarium;

TEST(DataPaths, FollowXdgDataHome)
{
    test::TempDir dir;
    EXPECT_EQ(dataFolder(), dir.path() + "xdg/Fotarium/Data/");
    EXPECT_EQ(databaseFileName(), dir.path() + "xdg/Fotarium/Data/Fotarium.db");
    EXPECT_EQ(settingsFileName(), dir.path() + "xdg/Fotarium/Data/Fotarium.Ini");
}

TEST(DataPaths, FallBackToHomeWhenUnsetOrRelative)
{
    test::TempDir dir;
    qputenv("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(dataFolder(), QDir::homePath() + "/.local/share/Fotarium/Data/");
}
