// The "Review Duplicates" window over 10,000 groups of 100,000 records (ten
// a group): opening it (construction to its first paint, the groups listed
// and the first group's pictures read) against the sqlite3 program reading
// the same groups, with their members, from a groups file; and moving to the
// next group against a page down of the Search grid over a catalogue of the
// same 100,000 records, all in the same run. The review is held in memory;
// reading it from the groups file through SQLite's C API is timed apart.
// The records name ten real JPEGs, so each group's facts are read from real
// files; thumbnails and the large view come later, off the window's thread.
//
//   build/bench/viewer/viewer_review_bench [groups]
#include "MedianTime.h"
#include "SearchGrid.h"
#include "catalogue/Dataset.h"
#include "support/FakeDuplicateReview.h"
#include "support/JpegFixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedSystemSeam.h"
#include "viewer/CatalogueGrid.h"
#include "viewer/DuplicateReviewWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace fotarium;

namespace {

constexpr int PerGroup = 10;

void exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", message);
        std::exit(1);
    }
}

// The groups file as a search would leave it: one row a group, one a member.
void writeGroupsFile(const QString& fileName, const test::FakeDuplicateReview& review)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(fileName).constData(), &db);
    exec(db, "CREATE TABLE groups(id INTEGER PRIMARY KEY, search INTEGER NOT NULL, kept_ref INTEGER NOT NULL,"
             " kept_name TEXT NOT NULL, kept_folder TEXT NOT NULL, pictures INTEGER NOT NULL, freed INTEGER NOT NULL,"
             " bits_apart INTEGER, worst_tile INTEGER);"
             "CREATE TABLE members(group_id INTEGER NOT NULL REFERENCES groups(id), ref INTEGER NOT NULL,"
             " path TEXT NOT NULL, name TEXT NOT NULL, size INTEGER NOT NULL, tagged INTEGER NOT NULL,"
             " PRIMARY KEY(group_id, ref)) WITHOUT ROWID;"
             "BEGIN;");
    sqlite3_stmt *group = nullptr, *member = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO groups VALUES(?,?,?,?,?,?,?,?,?)", -1, &group, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO members VALUES(?,?,?,?,?,?)", -1, &member, nullptr);
    for (const ReviewGroup& g : review.groupList) {
        const std::vector<qint64>& refs = review.members.at(g.id);
        const QByteArray name = g.keptName.toUtf8(), folder = g.keptFolder.toUtf8();
        sqlite3_bind_int64(group, 1, g.id);
        sqlite3_bind_int(group, 2, int(g.search));
        sqlite3_bind_int64(group, 3, refs.front());
        sqlite3_bind_text(group, 4, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(group, 5, folder.constData(), int(folder.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(group, 6, g.pictures);
        sqlite3_bind_int64(group, 7, g.freedBytes);
        sqlite3_bind_int(group, 8, g.bitsApart);
        sqlite3_bind_int(group, 9, g.worstTile);
        sqlite3_step(group);
        sqlite3_reset(group);
        for (const qint64 ref : refs) {
            const ReviewRecord& r = review.byRef.at(ref);
            const QByteArray path = r.file.section(QLatin1Char('/'), 0, -2).toUtf8() + '/';
            const QByteArray file = r.file.section(QLatin1Char('/'), -1).toUtf8();
            sqlite3_bind_int64(member, 1, g.id);
            sqlite3_bind_int64(member, 2, ref);
            sqlite3_bind_text(member, 3, path.constData(), int(path.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(member, 4, file.constData(), int(file.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(member, 5, r.sizeAtSearch);
            sqlite3_bind_int(member, 6, r.tagged ? 1 : 0);
            sqlite3_step(member);
            sqlite3_reset(member);
        }
    }
    sqlite3_finalize(group);
    sqlite3_finalize(member);
    exec(db, "COMMIT;");
    sqlite3_close(db);
}

// What a review backed by the file reads to list the groups.
std::vector<ReviewGroup> readGroups(const QString& fileName)
{
    std::vector<ReviewGroup> groups;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, search, kept_name, kept_folder, pictures, freed, bits_apart, worst_tile"
                           " FROM groups ORDER BY id", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ReviewGroup g;
        g.id = sqlite3_column_int64(statement, 0);
        g.search = SearchKind(sqlite3_column_int(statement, 1));
        g.keptName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)));
        g.keptFolder = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
        g.pictures = sqlite3_column_int(statement, 4);
        g.freedBytes = sqlite3_column_int64(statement, 5);
        g.bitsApart = sqlite3_column_int(statement, 6);
        g.worstTile = sqlite3_column_int(statement, 7);
        groups.push_back(g);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return groups;
}

void render(QWidget& widget, QImage& screen)
{
    QCoreApplication::processEvents();
    QPainter painter(&screen);
    widget.render(&painter);
}

void press(QWidget* target, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &down);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const int groupCount = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int records = groupCount * PerGroup;

    // Ten photos with Exif, which every group's records name in turn.
    test::JpegOptions options;
    options.orientation = 1;
    QStringList photos;
    for (int i = 0; i < PerGroup; ++i) {
        const QString name = dir.filePath(QStringLiteral("photos/%1/IMG_%2.JPG").arg(i).arg(i, 4, 10, QLatin1Char('0')));
        QDir().mkpath(QFileInfo(name).path());
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        file.write(test::encodeJpeg(test::photoLike(1600 - 80 * i, 1200 - 60 * i), options));
        photos << name;
    }
    test::FakeDuplicateReview review;
    review.groupList.reserve(std::size_t(groupCount));
    for (int g = 1; g <= groupCount; ++g) {
        std::vector<ReviewRecord> members;
        for (int k = 0; k < PerGroup; ++k) {
            ReviewRecord r;
            r.ref = qint64(g - 1) * PerGroup + k + 1;
            r.file = photos[k];
            r.sizeAtSearch = 200'000 + (r.ref * 7919) % 3'000'000;
            r.tagged = k > 0;
            r.keptBySearch = k == 0;
            members.push_back(r);
        }
        review.addGroup(g, g % 4 == 0 ? SearchKind::Similar : SearchKind::SameContent, members);
    }
    const QString groupsFile = dir.filePath(QStringLiteral("Groups.db"));
    writeGroupsFile(groupsFile, review);

    const double sqliteMs = medianMs(5, [&] {
        QProcess sqlite;
        sqlite.setStandardOutputFile(QProcess::nullDevice());
        sqlite.start(QStringLiteral("sqlite3"),
                     {groupsFile, QStringLiteral("SELECT g.id, g.search, g.kept_name, g.kept_folder, g.pictures, g.freed,"
                                                 " m.ref, m.path, m.name, m.size, m.tagged"
                                                 " FROM groups g JOIN members m ON m.group_id = g.id ORDER BY g.id")});
        sqlite.waitForFinished(-1);
    });
    const double readMs = medianMs(5, [&] { readGroups(groupsFile); });

    ScriptedDialogs dialogs;
    ScriptedSystemSeam system;
    QImage screen(QSize(1280, 820), QImage::Format_RGB32);
    std::unique_ptr<DuplicateReviewWindow> window;
    const double openMs = medianMs(5, [&] {
        window.reset();
        window = std::make_unique<DuplicateReviewWindow>(review, dialogs, system, [](const QString&) {});
        window->show();
        render(*window, screen);
    });
    std::printf("%d groups of %d records; each figure the median of 5 runs\n", groupCount, records);
    std::printf("  sqlite3 reading the groups with their members    %8.1f ms\n", sqliteMs);
    std::printf("  the window opening, groups listed, first painted  %8.1f ms   %.2fx   (goal <= 1.5x)\n", openMs,
                openMs / sqliteMs);
    std::printf("  with the groups read from the file first          %8.1f ms   %.2fx   (goal <= 1.5x)\n",
                readMs + openMs, (readMs + openMs) / sqliteMs);

    // The Search grid over a catalogue of as many records, as viewer_grid_bench measures it.
    bench::SearchGrid search(dir.filePath(QStringLiteral("Fotarium.db")), records);
    Dataset& pix = *search.pix;
    CatalogueGrid& grid = *search.grid;
    QImage gridScreen(grid.size(), QImage::Format_RGB32);
    render(grid, gridScreen);
    const int rows = search.pageRows();

    // Moving on: Down in the list of groups, the window painted after it,
    // taken in turn with a page down of the grid, so that both meet the
    // same load of the machine.
    window->groupList()->setFocus();
    // Each is timed twice: as the screen shows it (the events handled, then
    // what they made dirty repainted into the window's backing store, as
    // Qt does between events), and with the whole window painted afresh.
    std::vector<double> next, pageDown, nextWhole, pageDownWhole;
    for (int i = 0; i < 51; ++i) {
        next.push_back(timedMs([&] {
            press(window->groupList(), Qt::Key_Down);
            QCoreApplication::processEvents();
        }));
        pageDown.push_back(timedMs([&] {
            pix.moveTo(std::min(pix.currentRow() + rows, pix.RecordCount() - 1));
            QCoreApplication::processEvents();
        }));
        nextWhole.push_back(timedMs([&] {
            press(window->groupList(), Qt::Key_Down);
            render(*window, screen);
        }));
        pageDownWhole.push_back(timedMs([&] {
            pix.moveTo(std::min(pix.currentRow() + rows, pix.RecordCount() - 1));
            render(grid, gridScreen);
        }));
    }
    const double nextMs = medianOf(next), pageDownMs = medianOf(pageDown);
    const double nextWholeMs = medianOf(nextWhole), pageDownWholeMs = medianOf(pageDownWhole);
    std::printf("Moving on, medians of 51 each, taken in turn (%d groups passed, at group %lld):\n",
                int(next.size() + nextWhole.size()), window->currentGroup());
    std::printf("  as the screen shows it: the next group %6.2f ms, a page down of the Search grid (%d records) %6.2f ms:"
                " %.2fx   (goal <= 1x)\n", nextMs, pix.RecordCount(), pageDownMs, nextMs / pageDownMs);
    std::printf("  painted whole: the window (1280 x 820) %6.2f ms, the grid (865 x 574) %6.2f ms: %.2fx\n",
                nextWholeMs, pageDownWholeMs, nextWholeMs / pageDownWholeMs);
    return 0;
}
