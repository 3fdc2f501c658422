#include "core/Error.h"
#include "deleting/DeleteJournal.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace fotarium {
namespace {

// A file name may hold any byte but "/" and NUL: each must survive its line.
TEST(DeleteJournal, KeepsEveryPathByteForByte)
{
    test::TempDir dir;
    const DeleteJournal journal(dir.path() + QStringLiteral("Fotarium.db"));
    const QByteArray names[] = {
        "plain.jpg", "with space.jpg", "new\nline.jpg", "tab\tand\rreturn.jpg", "100%.jpg", "%41.jpg",
        "caf\xc3\xa9.jpg", "latin1 caf\xe9.jpg", "\xff\xfe.jpg", " leading and trailing ",
    };
    std::vector<PendingDelete> entries;
    qint64 ref = 2147483647;
    for (const QByteArray& name : names)
        entries.push_back({ref--, "/pics/" + name, "/pics/." + name + ".fotarium-deleting", 0xfd01, 1ull << 40});
    journal.add({entries.begin(), entries.begin() + 4});
    journal.add({entries.begin() + 4, entries.end()});
    EXPECT_EQ(journal.read(), entries);

    // Lines go one by one; the journal goes with the last.
    journal.remove({entries[1], entries[5]});
    std::vector<PendingDelete> left = entries;
    left.erase(left.begin() + 5);
    left.erase(left.begin() + 1);
    EXPECT_EQ(journal.read(), left);

    // A file bound for the trash learns its place there after the move.
    const PendingDelete toTrash{9, "/pics/t.jpg", "/pics/t.jpg", 1, 2, true};
    PendingDelete inTrash = toTrash;
    inTrash.temporary = "/home/ann/.local/share/Trash/files/t.jpg";
    journal.add({toTrash});
    journal.change({toTrash}, {inTrash});
    left.push_back(inTrash);
    EXPECT_EQ(journal.read(), left);

    journal.remove(left);
    EXPECT_FALSE(QFileInfo::exists(journal.fileName()));
    EXPECT_TRUE(journal.read().empty());
}

TEST(DeleteJournal, PassesOverALineCutShortAndRefusesAStrangeOne)
{
    test::TempDir dir;
    const DeleteJournal journal(dir.path() + QStringLiteral("Fotarium.db"));
    const PendingDelete entry{7, "/p/a.jpg", "/p/.a.jpg.fotarium-deleting", 1, 2};
    const QByteArray line = DeleteJournal::line(entry);
    dir.write(QStringLiteral("Fotarium.db-deleting"), line + line.left(10));
    EXPECT_EQ(journal.read(), std::vector<PendingDelete>{entry});

    for (const QByteArray& strange : {QByteArray("7 /p/a.jpg\n"), QByteArray("x /p/a /p/b 1 2\n"),
                                      QByteArray("7 p/a.jpg /p/b 1 2\n"), QByteArray("7 /p/a /p/b 1 2 bin\n")}) {
        dir.write(QStringLiteral("Fotarium.db-deleting"), strange);
        EXPECT_THROW(journal.read(), Error) << strange.toStdString();
    }
}

} // namespace
} // namespace fotarium
