/*
 * Runs renameNoReplace on real files while the system calls behind it are refused in chosen
 * combinations. Each combination gets its own temporary folder and the same three calls in order:
 * onto a taken name, onto a free one, and once more from the name the file has just left.
 */
#include "deleting/DeleteSteps.h"
#include "deleting/RefusedRenames.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

namespace fotarium {
namespace {

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Where RENAME_NOREPLACE is refused, and hard links too, a rename still never
// replaces a file, and says why as rename() does.
TEST(RenameNoReplace, NeverReplacesWhateverTheFileSystemRefuses)
{
    // An error of 0 leaves the real call in place, so the first row runs with nothing refused.
    const struct {
        const char* name;
        int renameError;
        int linkError;
    } systems[] = {
        {"local", 0, 0},
        {"no RENAME_NOREPLACE", EINVAL, 0},
        {"no renameat2", ENOSYS, 0},
        {"no RENAME_NOREPLACE, no hard links", EINVAL, EPERM},
        {"no RENAME_NOREPLACE, hard links unsupported", EOPNOTSUPP, ENOTSUP},
    };
    for (const auto& system : systems) {
        SCOPED_TRACE(system.name);
        test::TempDir dir;
        const test::RefusedRenames refused(system.renameError, system.linkError);
        const QString from = dir.write(QStringLiteral("a.jpg"), "a");
        const QString taken = dir.write(QStringLiteral("taken.jpg"), "taken");
        const QString to = dir.path() + QStringLiteral(".a.jpg.fotarium-deleting");

        errno = 0;
        EXPECT_EQ(renameNoReplace(QFile::encodeName(from), QFile::encodeName(taken)), -1);
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(bytesOf(from), "a");
        EXPECT_EQ(bytesOf(taken), "taken");

        EXPECT_EQ(renameNoReplace(QFile::encodeName(from), QFile::encodeName(to)), 0);
        EXPECT_FALSE(QFileInfo::exists(from));
        EXPECT_EQ(bytesOf(to), "a");
        EXPECT_EQ(QFileInfo(to).size(), 1);

        // The source moved away in the call before and the target now exists, so both ENOENT and
        // EEXIST could apply; the missing source must be the one reported.
        errno = 0;
        EXPECT_EQ(renameNoReplace(QFile::encodeName(from), QFile::encodeName(to)), -1);
        EXPECT_EQ(errno, ENOENT);
    }
}

} // namespace
} // namespace fotarium
