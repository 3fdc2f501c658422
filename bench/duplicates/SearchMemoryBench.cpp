// Peak memory of "Same Content ?" and "Similar ?" over a million records:
// a generated tree of small pictures (100,000 by default, or the count given
// as the first argument; a tenth of them byte copies of another), each
// catalogued by 1 to 19 records (10 on average; the second argument, when
// given, in place of 19), so that every stage of both searches runs. Each
// search is measured from the records' inputs to its plan, as the peak
// resident memory above the process's own just before, with a cold and a
// warm fingerprint cache.
#include "core/ParallelWork.h"
#include "duplicates/ContentHash.h"
#include "duplicates/FingerprintCache.h"
#include "duplicates/SameContent.h"
#include "duplicates/SimilarPictures.h"
#include "support/BenchTree.h"
#include "support/ProcessStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

using namespace fotarium;
using namespace fotarium::bench;

namespace {

// The catalogue's side: what its records hold, kept apart from the search.
struct Catalogue {
    QStringList folders;
    QStringList names;       // one per file
    std::vector<int> folder; // of each file
    std::vector<int> recordsOfFile;
    int records = 0;
};

// A 64 x 48 grey baseline JPEG whose 8 x 8 blocks are flat, each of its own
// random shade: written byte by byte, with no encoder, so that a million of
// them are made in seconds. Every block is its DC coefficient alone, which is
// what the 1/8-scale decode shows, so the pictures do not look alike.
QByteArray flatBlockJpeg(QRandomGenerator& random)
{
    static const QByteArray header = [] {
        QByteArray bytes("\xFF\xD8", 2);
        bytes += QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, 8); // every step 8: DC = shade - 128
        bytes += QByteArray("\xFF\xC0\x00\x0B\x08\x00\x30\x00\x40\x01\x01\x11\x00", 13);
        // The usual table of DC differences, and an AC table of one code: the end of the block.
        bytes += QByteArray("\xFF\xC4\x00\x1F\x00\x00\x01\x05\x01\x01\x01\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00", 21);
        for (char value = 0; value < 12; ++value)
            bytes += value;
        bytes += QByteArray("\xFF\xC4\x00\x14\x10\x01", 6) + QByteArray(15, 0) + QByteArray(1, 0);
        bytes += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
        return bytes;
    }();
    // Codes of the DC table for each size of difference: {bits, length}.
    static constexpr std::pair<quint32, int> DcCodes[] = {{0b00, 2},     {0b010, 3},     {0b011, 3},      {0b100, 3},     {0b101, 3},
                                                         {0b110, 3},    {0b1110, 4},    {0b11110, 5},    {0b111110, 6}};
    QByteArray bytes = header;
    quint32 pending = 0;
    int pendingBits = 0;
    const auto put = [&](quint32 bits, int length) {
        pending = (pending << length) | (bits & ((1u << length) - 1));
        pendingBits += length;
        while (pendingBits >= 8) {
            const char byte = char(pending >> (pendingBits - 8));
            bytes += byte;
            if (byte == char(0xFF))
                bytes += char(0); // stuffed, as inside entropy-coded data
            pendingBits -= 8;
        }
    };
    int previous = 0;
    for (int block = 0; block < 48; ++block) {
        const int dc = int(random.bounded(256)) - 128;
        const int difference = dc - previous;
        previous = dc;
        int category = 0;
        while ((std::abs(difference) >> category) != 0)
            ++category;
        put(DcCodes[category].first, DcCodes[category].second);
        if (category > 0)
            put(quint32(difference < 0 ? difference + (1 << category) - 1 : difference), category);
        put(0, 1); // end of block
    }
    if (pendingBits > 0)
        put(0x7F, 8 - pendingBits); // padded with ones
    bytes += QByteArray("\xFF\xD9", 2);
    return bytes;
}

Catalogue makeTree(const QString& root, int count, int mostRecords)
{
    QRandomGenerator random(7);
    Catalogue catalogue;
    for (int folder = 0; folder < 100; ++folder) {
        catalogue.folders << QStringLiteral("%1/Pictures/%2/").arg(root).arg(2000 + folder);
        QDir().mkpath(catalogue.folders.back());
    }
    QByteArray previous;
    for (int file = 0; file < count; ++file) {
        const QByteArray bytes = file % 10 == 9 ? previous : flatBlockJpeg(random); // every tenth an exact copy
        previous = bytes;
        catalogue.names << QStringLiteral("IMG_%1.JPG").arg(file, 6, 10, QLatin1Char('0'));
        catalogue.folder.push_back(file % 100);
        QFile out(catalogue.folders[file % 100] + catalogue.names.back());
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the tree");
        catalogue.recordsOfFile.push_back(1 + file % mostRecords);
        catalogue.records += catalogue.recordsOfFile.back();
    }
    return catalogue;
}

// What the window copies out of the dataset for a search, record by record,
// every text a copy of its own as the dataset hands it out.
RecordInputs inputsOf(const Catalogue& catalogue)
{
    RecordInputs records;
    records.reserve(std::size_t(catalogue.records));
    qint64 ref = 0;
    for (std::size_t file = 0; file < catalogue.folder.size(); ++file) {
        const QString& folder = catalogue.folders[catalogue.folder[file]];
        const QString& name = catalogue.names[qsizetype(file)];
        for (int copy = 0; copy < catalogue.recordsOfFile[file]; ++copy, ++ref) {
            const QDateTime dateTime(QDate(2000 + int(ref % 20), 1 + int(ref % 12), 1 + int(ref % 28)),
                                     QTime(int(ref % 24), int(ref % 60)));
            records.add(ref + 1, QString(folder.constData(), folder.size()), QString(name.constData(), name.size()),
                        dateTime, false);
        }
    }
    return records;
}

// Runs in a child process of its own, so that what one search leaves to the
// allocator does not count for the next.
void measure(const char* what, const std::function<TagPlan()>& search)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child != 0) {
        ::waitpid(child, nullptr, 0);
        return;
    }
    const long before = test::resetPeakKilobytes();
    QElapsedTimer timer;
    timer.start();
    const TagPlan plan = search();
    const double seconds = double(timer.elapsed()) / 1000;
    const long peak = test::statusKilobytes("VmHWM:");
    std::printf("%-34s %6.1f MiB above the process's own (%.1f MiB), %.2f s; %d tags in %d groups, %d unreadable\n",
                what, double(peak - before) / 1024, double(before) / 1024, seconds, plan.plannedTags(),
                plan.groupsFound, plan.unreadableFiles);
    std::fflush(stdout);
    ::_exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int mostRecords = argc > 2 ? std::atoi(argv[2]) : 19;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fotarium-searchmemory-XXXXXX"));
    std::printf("Making %d pictures...\n", count);
    std::fflush(stdout);
    const Catalogue catalogue = makeTree(dir.path(), count, mostRecords);
    std::printf("%d records over %d files; goal: <= 100 MiB above the process's own\n", catalogue.records, count);
    runCommand(QStringLiteral("sh"), {QStringLiteral("-c"),
                                      QStringLiteral("find '%1/Pictures' -type f -exec cat {} + > /dev/null").arg(dir.path())});

    const QString cacheFile = dir.path() + QStringLiteral("/cache/Fingerprints.db");
    using Search = std::function<TagPlan(RecordInputs, FingerprintCache&, WorkProgress&)>;
    const std::pair<const char*, Search> searches[] = {
        {"Same Content", [](RecordInputs records, FingerprintCache& cache, WorkProgress& progress) {
             return planSameContent(std::move(records), {FileReader(), cache, progress});
         }},
        {"Similar", [](RecordInputs records, FingerprintCache& cache, WorkProgress& progress) {
             return planSimilar(std::move(records), PictureReader(), cache, progress);
         }},
    };
    for (const auto& [name, search] : searches) {
        QFile::remove(cacheFile);
        for (const char* cache : {"cold", "warm"}) {
            measure(qPrintable(QStringLiteral("%1, cache %2").arg(QLatin1StringView(name), QLatin1StringView(cache))), [&] {
                FingerprintCache fingerprints(cacheFile);
                WorkProgress progress;
                return search(inputsOf(catalogue), fingerprints, progress);
            });
        }
    }
    return 0;
}
