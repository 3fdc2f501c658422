/*
 * Joins folder paths into one string and splits it back, checking that separators, line ends and
 * non-ASCII letters survive.
 */
#include "core/PathEscape.h"

#include <gtest/gtest.h>

namespace fotarium {
namespace {

TEST(PathEscape, FoldersSurviveOneValue)
{
    const QStringList folders{"/home/ann/Photos", "/media/disk/a;b c%d", "/tmp/line\r\nend", "/tmp/Ünïcode=x"};
    const QString value = joinedFolders(folders);
    EXPECT_EQ(value.count(u';'), 3); // only the joins
    EXPECT_FALSE(value.contains(u'\n'));
    EXPECT_FALSE(value.contains(u'='));
    // The percent sign is escaped too; otherwise a folder named "a%3Bb" would come back as "a;b".
    EXPECT_TRUE(value.startsWith("/home/ann/Photos;/media/disk/a%3Bb%20c%25d;"));
    EXPECT_EQ(splitFolders(value), folders);
    // Empty names are dropped, so this list would come back as "/a" alone.
    EXPECT_EQ(joinedFolders({"", "/a"}), "/a");
    EXPECT_TRUE(splitFolders({}).isEmpty());
    EXPECT_EQ(splitFolders(";/a;;"), QStringList{"/a"});
}

} // namespace
} // namespace fotarium
