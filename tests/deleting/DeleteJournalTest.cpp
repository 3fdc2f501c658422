#include "core/Error.h"
#include "deleting/DeleteJournal.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

    // Every byte is written as journals have always had it, so that a
    // journal left by an earlier Fotarium still reads.
    QByteArray every;
    for (int c = 1; c < 256; ++c)
        every += char(c);
    const PendingDelete all{1, "/" + every, "/." + every, 2, 3};
    EXPECT_EQ(DeleteJournal::line(all),
              "1 " + all.path.toPercentEncoding("/") + ' ' + all.temporary.toPercentEncoding("/") + " 2 3\n");
    EXPECT_EQ(DeleteJournal::parse(DeleteJournal::line(all)), all);
}

QByteArray contentOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// A line it cannot read never stops the others: commands pass over it and
// keep it, settling moves it aside and names it.
TEST(DeleteJournal, PassesOverLinesItCannotReadAndSettlingKeepsThemAside)
{
    test::TempDir dir;
    const DeleteJournal journal(dir.path() + QStringLiteral("Fotarium.db"));
    const PendingDelete first{7, "/p/a.jpg", "/p/.a.jpg.fotarium-deleting", 1, 2};
    const PendingDelete second{8, "/p/b.jpg", "/p/.b.jpg.fotarium-deleting", 1, 3};
    const QByteArray strange[] = {
        "7 /p/a.jpg", "x /p/a /p/b 1 2", "7 p/a.jpg /p/b 1 2", "7 /p/a /p/b 1 2 bin", "7 /p/a%00b /p/b 1 2",
        QByteArray(100 * 1024, 'x'), // longer than any line of ours
    };
    QByteArray content = DeleteJournal::line(first) + '\n'; // an empty line holds nothing to tell
    for (const QByteArray& line : strange)
        content += line + '\n';
    content += DeleteJournal::line(second) + "9 /p/cut"; // a last line cut short
    dir.write(QStringLiteral("Fotarium.db-deleting"), content);
    EXPECT_EQ(journal.read(), (std::vector<PendingDelete>{first, second}));

    // A command's change keeps what it cannot read; the next line starts a
    // line of its own after the one cut short.
    const PendingDelete third{10, "/p/c.jpg", "/p/.c.jpg.fotarium-deleting", 1, 4};
    journal.add({third});
    journal.remove({second});
    EXPECT_EQ(journal.read(), (std::vector<PendingDelete>{first, third}));

    dir.write(QStringLiteral("Fotarium.db-deleting.new-Ab12cD"), "a rewrite cut short by a stop");
    std::vector<PendingDelete> decided;
    const QStringList unreadable = journal.settle([&](const PendingDelete& entry) {
        decided.push_back(entry);
        return entry == first ? DeleteJournal::Fate::Drop : DeleteJournal::Fate::Keep;
    });
    EXPECT_EQ(decided, (std::vector<PendingDelete>{first, third}));
    ASSERT_EQ(unreadable.size(), 7);
    EXPECT_EQ(unreadable.front(), QStringLiteral("7 /p/a.jpg"));
    EXPECT_EQ(unreadable.back(), QStringLiteral("9 /p/cut"));
    EXPECT_EQ(journal.read(), std::vector<PendingDelete>{third});
    QByteArray aside;
    for (const QByteArray& line : strange)
        aside += line + '\n';
    aside += "9 /p/cut\n";
    EXPECT_EQ(contentOf(journal.unreadableFileName()), aside);
    EXPECT_EQ(contentOf(journal.fileName()), DeleteJournal::line(third));

    // Set aside by settling: appended after what is there.
    journal.settle([](const PendingDelete&) { return DeleteJournal::Fate::SetAside; });
    EXPECT_EQ(contentOf(journal.unreadableFileName()), aside + DeleteJournal::line(third));
    EXPECT_FALSE(QFileInfo::exists(journal.fileName()));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.new*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// Whatever another program puts at the journal's path is refused at once,
// named, and left as it is: nothing blocks, nothing is read whole.
TEST(DeleteJournal, RefusesWhatIsNoJournalAtItsPath)
{
    struct Case {
        const char* name;
        std::function<void(const QByteArray& path)> make;
        const char* says;
    };
    const Case cases[] = {
        {"fifo", [](const QByteArray& path) { ASSERT_EQ(::mkfifo(path.constData(), 0600), 0); }, "not a regular file"},
        {"folder", [](const QByteArray& path) { ASSERT_EQ(::mkdir(path.constData(), 0700), 0); }, "not a regular file"},
        {"link to /dev/zero", [](const QByteArray& path) { ASSERT_EQ(::symlink("/dev/zero", path.constData()), 0); },
         "symbolic link"},
        {"over 64 MiB",
         [](const QByteArray& path) {
             QFile file(QFile::decodeName(path));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(DeleteJournal::sizeLimit + 1)); // sparse: no disk used
         },
         "larger than 64 MiB"},
    };
    const PendingDelete entry{7, "/p/a.jpg", "/p/.a.jpg.fotarium-deleting", 1, 2};
    const std::function<void(const DeleteJournal&)> uses[] = {
        [](const DeleteJournal& journal) { journal.read(); },
        [&](const DeleteJournal& journal) { journal.add({entry}); },
        [&](const DeleteJournal& journal) { journal.remove({entry}); },
        [](const DeleteJournal& journal) { journal.settle([](const PendingDelete&) { return DeleteJournal::Fate::Drop; }); },
    };
    for (const Case& c : cases) {
        for (size_t use = 0; use < std::size(uses); ++use) {
            SCOPED_TRACE(std::string(c.name) + ", use " + std::to_string(use));
            test::TempDir dir;
            const DeleteJournal journal(dir.path() + QStringLiteral("Fotarium.db"));
            const QByteArray path = QFile::encodeName(journal.fileName());
            c.make(path);
            struct stat before;
            ASSERT_EQ(::lstat(path.constData(), &before), 0);
            try {
                uses[use](journal);
                ADD_FAILURE() << "no error";
            } catch (const Error& error) {
                EXPECT_TRUE(error.message().contains(journal.fileName())) << error.what();
                EXPECT_TRUE(error.message().contains(QLatin1String(c.says))) << error.what();
            }
            struct stat after;
            ASSERT_EQ(::lstat(path.constData(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_FALSE(QFileInfo::exists(journal.unreadableFileName()));
        }
    }
}

// A lock held for ever by another program (hung on a network disk) ends in
// an error naming the lock, never in a hang.
TEST(DeleteJournal, GivesUpOnALockHeldForEver)
{
    test::TempDir dir;
    const DeleteJournal journal(dir.path() + QStringLiteral("Fotarium.db"));
    dir.write(QStringLiteral("Fotarium.db-deleting"), DeleteJournal::line({7, "/p/a.jpg", "/p/.a.jpg.fotarium-deleting", 1, 2}));
    const int held = ::open(QFile::encodeName(journal.lockFileName()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto patience = DeleteJournal::lockPatience;
    DeleteJournal::lockPatience = std::chrono::milliseconds(200);
    try {
        journal.read();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().contains(journal.lockFileName())) << error.what();
    }
    DeleteJournal::lockPatience = patience;
    ::close(held);
    EXPECT_EQ(journal.read().size(), 1u);
}

// Two windows, each with its own journal object, adding and removing lines
// at once: every line either went by its own remove or is still there.
TEST(DeleteJournal, TwoWritersAtOnceLoseNoLine)
{
    test::TempDir dir;
    const QString catalogue = dir.path() + QStringLiteral("Fotarium.db");
    constexpr int rounds = 50;
    const auto writer = [&](qint64 first) {
        const DeleteJournal journal(catalogue);
        for (qint64 i = 0; i < rounds; ++i) {
            const PendingDelete kept{first + 2 * i, "/p/k.jpg", "/p/.k.jpg.fotarium-deleting", 1, 2};
            const PendingDelete going{first + 2 * i + 1, "/p/g.jpg", "/p/.g.jpg.fotarium-deleting", 1, 3};
            journal.add({kept, going});
            journal.remove({going});
        }
    };
    std::thread one(writer, 0);
    std::thread two(writer, 100000);
    one.join();
    two.join();
    QList<qint64> refs;
    for (const PendingDelete& entry : DeleteJournal(catalogue).read())
        refs << entry.ref;
    std::sort(refs.begin(), refs.end());
    QList<qint64> expected;
    for (const qint64 first : {0, 100000})
        for (qint64 i = 0; i < rounds; ++i)
            expected << first + 2 * i;
    EXPECT_EQ(refs, expected);
}

} // namespace
} // namespace fotarium
