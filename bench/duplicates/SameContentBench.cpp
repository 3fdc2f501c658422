// "Same Content ?" over a generated tree (100,000 files by default, or the
// count given as the first argument): a fifth of the files share a size with
// another, a tenth are exact copies. Measured against the shell doing the same
// reading: xxhsum -H2 of the files that share a size and a head-and-tail
// hash, cmp of each copy with its kept file, and a stat of every file; and,
// with the cache warm and nothing changed, against the stat of all alone; and
// both against jdupes -r over the same tree (needs the jdupes package).
#include "core/ParallelWork.h"
#include "duplicates/ContentHash.h"
#include "duplicates/FingerprintCache.h"
#include "duplicates/SameContent.h"
#include "ContentTree.h"
#include "support/BenchTree.h"
#include "support/ProcessStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace fotarium;
using namespace fotarium::bench;

namespace {

void writeList(const QString& name, const QStringList& files)
{
    QByteArray bytes;
    for (const QString& file : files)
        bytes += QFile::encodeName(file) + '\0';
    writeFile(name, bytes.constData(), bytes.size());
}

double shell(const QString& command)
{
    return runCommand(QStringLiteral("sh"), {QStringLiteral("-c"), command});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fotarium-samecontent-XXXXXX"));
    const QString root = dir.path() + QStringLiteral("/tree");
    std::printf("Making %d files...\n", count);
    std::fflush(stdout);
    const ContentTree tree = makeContentTree(root, count);
    QStringList all;
    for (const RecordInput& record : tree.records)
        all << record.file;
    writeList(dir.path() + "/all.list", all);
    writeList(dir.path() + "/shared.list", tree.sharedSizeAndHead);
    writeList(dir.path() + "/pairs.list", tree.copyPairs);
    shell(QStringLiteral("cd '%1' && xargs -0 -a all.list cat > /dev/null").arg(dir.path())); // warm page cache

    const double hashBaseline = fastest(3, [&] { shell(QStringLiteral("cd '%1' && xargs -0 -a shared.list xxhsum -H2").arg(dir.path())); });
    const double cmpBaseline = fastest(3, [&] { shell(QStringLiteral("cd '%1' && xargs -0 -n2 -a pairs.list cmp").arg(dir.path())); });
    const double statBaseline = fastest(3, [&] { shell(QStringLiteral("cd '%1' && xargs -0 -a all.list stat").arg(dir.path())); });
    const double baseline = hashBaseline + cmpBaseline + statBaseline;

    const QString cacheFile = dir.path() + "/cache/Fingerprints.db";
    // The peak so far belongs to making the tree: start the count again.
    const long memoryBefore = test::resetPeakKilobytes();
    const FileReader reader;
    const RecordInputs inputs(tree.records);
    int tagged = 0;
    auto search = [&] {
        FingerprintCache cache(cacheFile);
        WorkProgress progress;
        tagged = planSameContent(inputs, {reader, cache, progress}).plannedTags();
    };
    const double cold = fastest(3, search, [&] { QFile::remove(cacheFile); });
    std::printf("tagged %d of %d files (copies made: %d)\n", tagged, count, int(tree.copyPairs.size() / 2));
    const double warm = fastest(3, search);

    // The fastest finder of the same duplicates, over the same tree, page cache warm.
    const double jdupes = fastest(3, [&] { runCommand(QStringLiteral("jdupes"), {QStringLiteral("-r"), QStringLiteral("-q"), root}); });

    std::printf("baseline: xxhsum -H2 %.3f s + cmp %.3f s + stat %.3f s\n", hashBaseline, cmpBaseline, statBaseline);
    printFigure("Same Content search, no cache", cold, "<= 1.0x", "jdupes -r", jdupes);
    printFigure("Same Content search, cache warm", warm, "<= 0.5x", "jdupes -r", jdupes);
    printFigure("Same Content, no cache", cold, "<= 1.2x", "xxhsum+cmp+stat", baseline);
    printFigure("Same Content, cache warm", warm, "<= 3x", "stat of all", statBaseline);
    std::printf("peak memory of the search above the records it was given: %.1f MiB\n",
                double(test::statusKilobytes("VmHWM:") - memoryBefore) / 1024);
    return 0;
}
