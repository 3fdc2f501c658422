#include "catalogue/Database.h"
#include "deleting/DeleteCommands.h"
#include "deleting/DeleteJournal.h"
#include "deleting/PictureFileDeleter.h"
#include "support/CommandTesting.h"
#include "support/TempDir.h"
#include "support/TrashFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {
namespace {

using test::CommandFixture;
using test::row;

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A journal line about the file at temporary, as it is now.
PendingDelete lineAbout(qint64 ref, const QString& path, const QString& temporary, bool toTrash = false)
{
    PendingDelete entry{ref, QFile::encodeName(path), QFile::encodeName(temporary), 0, 0, toTrash};
    struct stat info;
    if (::lstat(entry.temporary.constData(), &info) == 0) {
        entry.device = info.st_dev;
        entry.inode = info.st_ino;
    }
    return entry;
}

// Pictures beside a catalogue whose Ref 3 names "keep.jpg" and Ref 4 a file
// that is missing, so that a line about either would put its file back; and
// a trash. Settling runs with the catalogue's files protected.
struct SettlingFixture {
    SettlingFixture()
        : pics(pictures.path()),
          f({row(3, "keep.jpg", {}, {}, pics), row(4, "moved.jpg", {}, {}, pics)}),
          trash(pictures),
          journal(f.catalogue.fileName())
    {
        pictures.write(QStringLiteral("keep.jpg"), "keep");
        pictures.write(QStringLiteral("other/.a.jpg.fotarium-deleting"), "other");
        pictures.write(QStringLiteral("xdg/Trash/files/x.jpg"), "trashed");
    }

    SettlingReport settle() const
    {
        Database restarted(f.catalogue.fileName());
        return settlePendingDeletes(restarted, PictureFileDeleter(PictureFileDeleter::catalogueFiles(f.catalogue.fileName())));
    }

    test::TempDir pictures;
    QString pics;
    CommandFixture f;
    test::TrashFolder trash;
    DeleteJournal journal;
};

// A line is acted on only where it names a place Fotarium sets files aside
// in, and no file of Fotarium's own; any other line is left alone and named,
// and kept only while it could still be settled.
TEST(SettlePendingDeletes, ActsOnlyOnLinesItCanCheck)
{
    struct Case {
        const char* name;
        std::function<PendingDelete(const SettlingFixture&)> line;
        bool keptForLater; // or set aside with the lines it cannot read
    };
    const Case cases[] = {
        {"a temporary of a name not ours",
         [](const SettlingFixture& s) {
             return lineAbout(9, s.pics + "gone.jpg", s.pics + "keep.jpg");
         },
         false},
        {"a set-aside name in another folder",
         [](const SettlingFixture& s) {
             return lineAbout(9, s.pics + "a.jpg", s.pics + "other/.a.jpg.fotarium-deleting");
         },
         false},
        {"a reused inode: a record's own file that stays",
         [](const SettlingFixture& s) { return lineAbout(4, s.pics + "moved.jpg", s.pics + "keep.jpg"); }, false},
        {"the catalogue itself",
         [](const SettlingFixture& s) {
             return lineAbout(9, s.pics + "gone.jpg", s.f.catalogue.fileName());
         },
         false},
        {"a hard link of the catalogue at a set-aside name",
         [](const SettlingFixture& s) {
             const QFileInfo catalogue(s.f.catalogue.fileName());
             const QString aside = catalogue.path() + "/.gone.jpg.fotarium-deleting";
             EXPECT_EQ(::link(QFile::encodeName(catalogue.filePath()).constData(), QFile::encodeName(aside).constData()), 0);
             return lineAbout(9, catalogue.path() + "/gone.jpg", aside);
         },
         false},
        {"a place for the trash that is no trash",
         [](const SettlingFixture& s) { return lineAbout(4, s.pics + "moved.jpg", s.pics + "keep.jpg", true); },
         false},
        {"a place in the trash without its .trashinfo",
         [](const SettlingFixture& s) {
             return lineAbout(4, s.pics + "moved.jpg", s.trash.path() + "files/x.jpg", true);
         },
         false},
        {"a folder that is not there: a disk not mounted",
         [](const SettlingFixture& s) {
             return PendingDelete{9, QFile::encodeName(s.pics + "disk/a.jpg"),
                                  QFile::encodeName(s.pics + "disk/.a.jpg.fotarium-deleting"), 1, 2};
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettlingFixture s;
        const PendingDelete entry = c.line(s);
        s.journal.add({entry});
        const QStringList files{s.pics + "keep.jpg", s.pics + "other/.a.jpg.fotarium-deleting",
                                s.trash.path() + "files/x.jpg", s.f.catalogue.fileName(),
                                QFile::decodeName(entry.temporary)};
        QList<QByteArray> before;
        for (const QString& file : files)
            before << bytesOf(file);

        const SettlingReport report = s.settle();

        for (int i = 0; i < files.size(); ++i)
            EXPECT_EQ(bytesOf(files[i]), before[i]) << files[i].toStdString();
        EXPECT_FALSE(QFileInfo::exists(s.pics + "moved.jpg"));
        for (const QString& named : {s.journal.fileName(), QFile::decodeName(entry.path), QFile::decodeName(entry.temporary)})
            EXPECT_TRUE(report.shown.contains(named)) << report.shown.toStdString();
        EXPECT_EQ(report.logged, report.shown);
        if (c.keptForLater) {
            EXPECT_EQ(s.journal.read(), std::vector<PendingDelete>{entry});
            EXPECT_FALSE(QFileInfo::exists(s.journal.unreadableFileName()));
        } else {
            EXPECT_FALSE(QFileInfo::exists(s.journal.fileName()));
            EXPECT_EQ(bytesOf(s.journal.unreadableFileName()), DeleteJournal::line(entry));
            EXPECT_TRUE(s.settle().shown.isEmpty()); // told once
        }
    }
}

// An earlier Fotarium noted no place in the trash (the line's place is the
// file's own path): what the path and the record tell is settled, a file
// gone while its record stays is named and its line kept, and nothing in
// the trash is touched.
TEST(SettlePendingDeletes, LinesOfAnEarlierTrashAreSettledOnlyByWhatTheirPathTells)
{
    const struct {
        const char* name;
        qint64 ref;
        const char* file;
        const char* says; // empty: settled without a word
        bool kept;
    } cases[] = {
        {"stopped before the move", 3, "keep.jpg", "", false},
        {"moved and committed", 9, "gone.jpg", "", false},
        {"moved, its record stays", 4, "moved.jpg", "moved it to the trash without noting where", true},
        {"its record gone, the file still there", 9, "keep.jpg", "changed since", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettlingFixture s;
        const QString file = s.pics + QLatin1String(c.file);
        const PendingDelete entry = lineAbout(c.ref, file, file, true);
        s.journal.add({entry});
        const QByteArray trashed = bytesOf(s.trash.path() + "files/x.jpg");

        const SettlingReport report = s.settle();

        EXPECT_EQ(bytesOf(s.pics + "keep.jpg"), "keep");
        EXPECT_EQ(bytesOf(s.trash.path() + "files/x.jpg"), trashed);
        if (*c.says) {
            EXPECT_TRUE(report.shown.contains(file + ": ")) << report.shown.toStdString();
            EXPECT_TRUE(report.shown.contains(QLatin1String(c.says))) << report.shown.toStdString();
        } else {
            EXPECT_EQ(report.shown, QString());
        }
        EXPECT_EQ(s.journal.read(), c.kept ? std::vector<PendingDelete>{entry} : std::vector<PendingDelete>{});
    }
}

// One line it cannot read stops no other: the good lines are settled, the
// bad one is named with the journal and kept aside; a long list is cut in
// the box and whole in the log.
TEST(SettlePendingDeletes, SettlesTheGoodLinesAroundOneItCannotRead)
{
    SettlingFixture s;
    // Ref 3's file set aside by a command that stopped before its commit,
    // and a file whose record went with a commit before the stop.
    s.pictures.write(QStringLiteral(".gone.jpg.fotarium-deleting"), "gone");
    const QString aside = s.pics + ".keep.jpg.fotarium-deleting";
    ASSERT_TRUE(QFile::rename(s.pics + "keep.jpg", aside));
    std::vector<PendingDelete> foreign;
    for (int i = 0; i < 25; ++i)
        foreign.push_back(lineAbout(100 + i, s.pics + QStringLiteral("f%1.jpg").arg(i), s.pics + "other/.a.jpg.fotarium-deleting"));
    s.journal.add({lineAbout(9, s.pics + "gone.jpg", s.pics + ".gone.jpg.fotarium-deleting")});
    QFile file(s.journal.fileName());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("this is no line of ours\n");
    file.close();
    s.journal.add({lineAbout(3, s.pics + "keep.jpg", aside)});
    s.journal.add(foreign);

    const SettlingReport report = s.settle();

    EXPECT_EQ(bytesOf(s.pics + "keep.jpg"), "keep");
    EXPECT_FALSE(QFileInfo::exists(aside));
    EXPECT_FALSE(QFileInfo::exists(s.pics + ".gone.jpg.fotarium-deleting"));
    EXPECT_TRUE(QFileInfo::exists(s.pics + "other/.a.jpg.fotarium-deleting"));
    EXPECT_FALSE(QFileInfo::exists(s.journal.fileName()));
    QByteArray keptAside = "this is no line of ours\n";
    for (const PendingDelete& entry : foreign)
        keptAside += DeleteJournal::line(entry);
    EXPECT_EQ(bytesOf(s.journal.unreadableFileName()), keptAside);
    for (const QString& named : {s.journal.fileName(), s.journal.unreadableFileName(), QStringLiteral("this is no line of ours"),
                                 s.pics + "f0.jpg", s.pics + "f19.jpg", QStringLiteral("... and 5 more.")})
        EXPECT_TRUE(report.shown.contains(named)) << named.toStdString() << "\n" << report.shown.toStdString();
    EXPECT_FALSE(report.shown.contains(s.pics + "f20.jpg"));
    EXPECT_TRUE(report.logged.contains(s.pics + "f24.jpg"));
    EXPECT_FALSE(report.logged.contains(QStringLiteral("more.")));
}

} // namespace
} // namespace fotarium
