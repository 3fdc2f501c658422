// "Similar ?" on the fixture of real photos that make-similar-fixture.sh
// makes (the folder given as the first argument, /work/fixtures/similar by
// default): for each kind of copy, the share put with its original; for each
// kind of near-miss, the share tagged; and the same figures for
// findimagedupes at several thresholds over the same tree, in the same run.
// With --pairs, it prints instead the closer look's measures of every
// picture against its family's original, which the bounds were chosen on.
#include "core/ParallelWork.h"
#include "duplicates/FingerprintCache.h"
#include "duplicates/SimilarPictures.h"
#include "picture/PictureLook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <map>

using namespace fotarium;

namespace {

// One file of the fixture. Its place in the list made by listFixture stands for it everywhere
// else: groups, tags and record refs all refer to that place, so the list must not be reordered
// once it is made.
struct Picture {
    QString file;
    int family = 0;
    QString kind; // "original", a copy's kind, or "near-" and a near-miss's
    bool isNear() const { return kind.startsWith(QLatin1String("near-")); }
};

// Reads a tree of one folder per family, where the folder's name is the family's number and a
// file's name without its last suffix is its kind. Both levels are sorted by name, so places, and
// the refs made from them, are the same in every run. A folder whose name is not a number becomes
// family 0.
std::vector<Picture> listFixture(const QString& root)
{
    std::vector<Picture> pictures;
    const QStringList families = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& family : families) {
        const QFileInfoList files = QDir(root + "/" + family).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& file : files)
            pictures.push_back({file.absoluteFilePath(), family.toInt(), file.completeBaseName()});
    }
    return pictures;
}

// Groups as lists of places in the pictures, each its kept picture first.
using Groups = std::vector<std::vector<int>>;

// The result of one finder at one setting, filled by score() and laid out as a column by
// printScores().
struct Score {
    std::map<QString, std::pair<int, int>> byKind; // with the original (copies) or tagged (near-misses), of all
    // Tags are judged one by one: true when the tagged picture and the kept one are of the same
    // family and neither is a near-miss, false otherwise.
    int trueTags = 0;
    int falseTags = 0;
    // Goes up once for each picture tagged, so a near-miss kept over its original and two copies
    // adds 3.
    int nearKeptOverFamily = 0; // groups keeping a near-miss while tagging its original or a copy
    // Pools the copies of every kind rather than averaging the kinds: 8 of 10 in one kind and 10
    // of 30 in another give 18 of 40, 45 %. Without copies it is 0.
    double recall() const
    {
        int found = 0;
        int all = 0;
        for (const auto& [kind, counts] : byKind) {
            if (!kind.startsWith(QLatin1String("near-")) && kind != QLatin1String("original")) {
                found += counts.first;
                all += counts.second;
            }
        }
        return all ? 100.0 * found / all : 0;
    }
    // With 3 true tags and 1 false it is 75 %. A finder that tags nothing scores 100, so the
    // figure means little without the recall beside it.
    double precision() const { return trueTags + falseTags ? 100.0 * trueTags / (trueTags + falseTags) : 100; }
};

// Takes two passes: the groups are walked first to mark each picture's group and tag, then the
// pictures are counted by kind from those marks. The first member of each group must be the kept
// one, and no group may be empty.
Score score(const std::vector<Picture>& pictures, const Groups& groups)
{
    std::vector<int> groupOf(pictures.size(), -1);
    std::vector<char> tagged(pictures.size(), 0);
    Score result;
    for (std::size_t group = 0; group < groups.size(); ++group) {
        const Picture& kept = pictures[std::size_t(groups[group].front())];
        for (std::size_t member = 0; member < groups[group].size(); ++member) {
            const int place = groups[group][member];
            // A picture listed in several groups keeps the last one here, while its tags are
            // counted in each of them.
            groupOf[std::size_t(place)] = int(group);
            // The kept picture belongs to the group but is not tagged itself.
            if (member == 0)
                continue;
            tagged[std::size_t(place)] = 1;
            const Picture& other = pictures[std::size_t(place)];
            const bool same = other.family == kept.family && !other.isNear() && !kept.isNear();
            (same ? result.trueTags : result.falseTags) += 1;
            if (kept.isNear() && other.family == kept.family && !other.isNear())
                ++result.nearKeptOverFamily;
        }
    }
    // Each family needs its original: looking up a family that is missing here would yield place
    // 0, a picture of another family.
    std::map<int, int> originalOf;
    for (std::size_t place = 0; place < pictures.size(); ++place) {
        if (pictures[place].kind == QLatin1String("original"))
            originalOf[pictures[place].family] = int(place);
    }
    for (std::size_t place = 0; place < pictures.size(); ++place) {
        const Picture& picture = pictures[place];
        if (picture.kind == QLatin1String("original"))
            continue;
        // The entry is made even when nothing of the kind is found, so scores over the same
        // pictures hold the same kinds, which printScores() relies on.
        auto& [hits, all] = result.byKind[picture.kind];
        ++all;
        if (picture.isNear()) {
            // For a near-miss a hit is a mistake, and it counts whichever family the kept picture
            // belongs to.
            hits += tagged[place];
        } else {
            const int original = originalOf[picture.family];
            // Being in one group is enough, whichever picture is kept. The test against -1 is
            // needed because a copy and an original that are both in no group would otherwise
            // compare equal.
            hits += groupOf[place] >= 0 && groupOf[place] == groupOf[std::size_t(original)];
        }
    }
    return result;
}

// Turns the plan's refs back into places, the kept record first as Groups asks. A ref that is not
// in the map throws.
Groups groupsOfPlan(const TagPlan& plan, const std::map<qint64, int>& placeOfRef)
{
    Groups groups;
    for (std::size_t group = 0; group < plan.groupCount(); ++group) {
        std::vector<int> members{placeOfRef.at(plan.kept(group).ref)};
        for (const PlannedRecord& record : plan.toTag(group))
            members.push_back(placeOfRef.at(record.ref));
        groups.push_back(members);
    }
    return groups;
}

// findimagedupes' groups, each kept as "Similar ?" would: the most pixels,
// ties to the earlier record.
Groups findImageDupes(const std::vector<Picture>& pictures, const QString& root, const QString& database, int threshold,
                      double& seconds)
{
    QHash<QString, int> placeOf;
    for (std::size_t place = 0; place < pictures.size(); ++place)
        placeOf.insert(pictures[place].file, int(place));
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start("findimagedupes", {"-q", "-R", "-f", database, "-t", QString::number(threshold) + "%", root});
    // Waits without a time limit. If the program cannot be started there is no output and so no
    // groups, which scores a recall of 0 and a precision of 100.
    process.waitForFinished(-1);
    // Stopped before the output is parsed and sorted, so that reading the picture sizes below is
    // not charged to findimagedupes.
    seconds = double(timer.nsecsElapsed()) / 1e9;
    Groups groups;
    // One group per line, its names parted by spaces, so the fixture's path must hold none. Names
    // must also match the absolute paths of the list to be recognised.
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        std::vector<int> members;
        for (const QByteArray& name : line.split(' ')) {
            if (!name.isEmpty() && placeOf.contains(QFile::decodeName(name)))
                members.push_back(placeOf.value(QFile::decodeName(name)));
        }
        // Nothing would be tagged in a group of one.
        if (members.size() < 2)
            continue;
        std::sort(members.begin(), members.end(), [&](int a, int b) {
            const QSize sa = QImageReader(pictures[std::size_t(a)].file).size();
            const QSize sb = QImageReader(pictures[std::size_t(b)].file).size();
            // Widened before multiplying, so that large pictures do not overflow an int. A size
            // that cannot be read is -1 x -1, which gives 1 and sorts behind real pictures.
            const qint64 pa = qint64(sa.width()) * sa.height();
            const qint64 pb = qint64(sb.width()) * sb.height();
            const bool originalA = pictures[std::size_t(a)].kind == QLatin1String("original");
            const bool originalB = pictures[std::size_t(b)].kind == QLatin1String("original");
            // A picture of 4000 x 3000 goes before one of 2000 x 1500. At equal pixels the
            // original wins, as its record is dated earliest, and then the lower place, which is
            // the lower ref.
            return pa != pb ? pa > pb : originalA != originalB ? originalA : a < b;
        });
        groups.push_back(members);
    }
    return groups;
}

// Every pair of pictures of a family, with the closer look's measures.
void printPairs(const std::vector<Picture>& pictures)
{
    std::printf("family kind other distance sameShape kept moved meanMoved colour luma shift colourKept colourTurn\n");
    std::map<int, std::vector<std::size_t>> families;
    for (std::size_t place = 0; place < pictures.size(); ++place)
        families[pictures[place].family].push_back(place);
    // The map's values copied into a vector, so that the parallel work can reach a family by its
    // index.
    std::vector<std::vector<std::size_t>> members;
    for (auto& [family, places] : families)
        members.push_back(places);
    // One text per family, sized beforehand: each task writes only its own element, so no lock is
    // needed and the output stays in family order however the tasks finish.
    std::vector<QByteArray> lines(members.size());
    std::atomic<bool> never{false};
    forEachInParallel(qint64(members.size()), never, [&](qint64 index) {
        const std::vector<std::size_t>& places = members[std::size_t(index)];
        std::vector<PictureLook> looks;
        std::vector<quint64> prints;
        for (std::size_t place : places) {
            const EighthPicture eighth = decodeEighth(pictures[place].file);
            looks.push_back(lookOf(eighth));
            prints.push_back(perceptualHash(eighth.image));
        }
        QByteArray& out = lines[std::size_t(index)];
        for (std::size_t i = 0; i < places.size(); ++i) {
            // Each pair once: a family of 20 pictures gives 190 lines.
            for (std::size_t j = i + 1; j < places.size(); ++j) {
                const Picture& a = pictures[places[i]];
                const Picture& b = pictures[places[j]];
                // Puts the original first, or else a copy before a near-miss, so that the measures
                // run from the truer picture to the other. Between two copies or two near-misses
                // the later in the list goes first.
                const bool aFirst = a.kind == QLatin1String("original") || (!a.isNear() && b.isNear());
                const std::size_t first = aFirst ? i : j;
                const std::size_t second = aFirst ? j : i;
                const Likeness seen = likeness(looks[first], looks[second]);
                // Each arg fills the lowest number still open, so the order here must stay that of
                // the column names printed at the top.
                out += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13\n")
                           .arg(a.family, 3, 10, QLatin1Char('0'))
                           .arg(pictures[places[first]].kind, pictures[places[second]].kind)
                           .arg(hammingDistance(prints[first], prints[second]))
                           .arg(int(seen.sameShape))
                           .arg(seen.kept, 0, 'f', 4)
                           .arg(seen.moved, 0, 'f', 3)
                           .arg(seen.meanMoved, 0, 'f', 3)
                           .arg(seen.colour, 0, 'f', 2)
                           .arg(seen.luma, 0, 'f', 2)
                           .arg(seen.shift, 0, 'f', 5)
                           .arg(seen.colourKept, 0, 'f', 3)
                           .arg(seen.colourTurn, 0, 'f', 3)
                           .toUtf8();
            }
        }
    });
    for (const QByteArray& text : lines)
        std::fputs(text.constData(), stdout);
}

// Prints one column per finder and one row per kind. The rows come from the first score, so there
// must be at least one, and all must be made over the same pictures or at() throws.
void printScores(const std::vector<std::pair<QString, Score>>& scores)
{
    std::printf("\n%-22s", "kind");
    for (const auto& [name, unused] : scores)
        std::printf(" %16s", qPrintable(name));
    std::printf("\n");
    for (const auto& [kind, unused] : scores.front().second.byKind) {
        std::printf("%-22s", qPrintable(kind));
        for (const auto& [name, s] : scores) {
            const auto& [hits, all] = s.byKind.at(kind);
            std::printf("   %4d/%4d %5.1f%%", hits, all, all ? 100.0 * hits / all : 0.0);
        }
        std::printf("\n");
    }
    std::printf("%-22s", "recall (copies)");
    for (const auto& [name, s] : scores)
        std::printf(" %15.1f%%", s.recall());
    std::printf("\n%-22s", "precision (tags)");
    for (const auto& [name, s] : scores)
        std::printf(" %15.1f%%", s.precision());
    std::printf("\n%-22s", "near-miss kept");
    for (const auto& [name, s] : scores)
        std::printf(" %16d", s.nearKeptOverFamily);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool pairs = arguments.removeAll("--pairs") > 0;
    // Made absolute because findimagedupes is given this folder and its output is matched against
    // the absolute paths of the pictures.
    const QString root = QDir(arguments.value(0, "/work/fixtures/similar")).absolutePath();
    const std::vector<Picture> pictures = listFixture(root);
    if (pictures.empty()) {
        std::fprintf(stderr, "no fixture in %s: make it with make-similar-fixture.sh\n", qPrintable(root));
        return 1;
    }
    if (pairs) {
        printPairs(pictures);
        return 0;
    }
    std::vector<RecordInput> records;
    std::map<qint64, int> placeOfRef;
    for (std::size_t place = 0; place < pictures.size(); ++place) {
        const Picture& picture = pictures[place];
        // The original was taken first; its copies and near-misses came later.
        const QDateTime when(QDate(2024, 5, picture.kind == QLatin1String("original") ? 1 : 2), QTime(10, 0));
        // Refs start at 1 and follow the order of the list, so comparing places in
        // findImageDupes() breaks ties as comparing refs would.
        const qint64 ref = qint64(place) + 1;
        records.push_back({ref, picture.file, when, QFileInfo(picture.file).fileName(), false});
        placeOfRef[ref] = int(place);
    }
    // The last folder's number serves as the count of families, which holds for folders numbered
    // from 1 without gaps.
    std::printf("%zu pictures in %d families\n", pictures.size(), pictures.back().family);

    FingerprintCache cache{QString()};
    WorkProgress progress;
    QElapsedTimer timer;
    timer.start();
    const TagPlan plan = planSimilar(records, PictureReader(), cache, progress);
    const double ours = double(timer.nsecsElapsed()) / 1e9;
    std::vector<std::pair<QString, Score>> scores{{"Similar ?", score(pictures, groupsOfPlan(plan, placeOfRef))}};
    std::printf("\"Similar ?\": %.2f s, %d groups, %d tags\n", ours, plan.groupsFound, plan.plannedTags());

    QTemporaryDir scratch;
    const QString database = scratch.path() + "/findimagedupes.db";
    // The runs share one fingerprint database, so the first threshold also bears the cost of
    // filling it and the later times are not comparable with it.
    for (int threshold : {75, 80, 85, 90, 95, 98}) {
        double seconds = 0;
        const Groups groups = findImageDupes(pictures, root, database, threshold, seconds);
        std::printf("findimagedupes -t %d%%: %.2f s, %zu groups\n", threshold, seconds, groups.size());
        scores.emplace_back(QString("fid %1%").arg(threshold), score(pictures, groups));
    }
    printScores(scores);
    return 0;
}
