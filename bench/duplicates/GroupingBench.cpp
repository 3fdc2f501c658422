// Grouping 1,000,000 fingerprints (random, with 10,000 planted groups of
// near copies within the threshold): how many planted groups are found, the
// time against comparing every pair (estimated from 10,000 full scans), and
// the peak memory it takes.
#include "duplicates/FingerprintGroups.h"
#include "duplicates/SimilarPictures.h"
#include "support/BenchTree.h"
#include "support/ProcessStatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <bit>
#include <cstdio>

using namespace fotarium;
using namespace fotarium::bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int planted = count / 100;
    const long baseline = test::statusKilobytes("VmHWM:");

    QRandomGenerator random(3);
    std::vector<quint64> prints;
    prints.reserve(std::size_t(count));
    std::vector<std::vector<int>> plantedGroups;
    for (int group = 0; group < planted; ++group) {
        std::vector<int> members{int(prints.size())};
        const quint64 base = random.generate64();
        prints.push_back(base);
        for (int copies = 1 + random.bounded(3); copies > 0; --copies) {
            quint64 copy = base;
            while (std::popcount(copy ^ base) < 1 + random.bounded(SimilarThreshold))
                copy ^= quint64(1) << random.bounded(64);
            members.push_back(int(prints.size()));
            prints.push_back(copy);
        }
        plantedGroups.push_back(members);
    }
    while (int(prints.size()) < count)
        prints.push_back(random.generate64());
    // The originals have the most pixels; the rest come in any order.
    std::vector<int> priority(prints.size());
    for (std::size_t i = 0; i < priority.size(); ++i)
        priority[i] = int(i);
    std::vector<int> bases;
    for (const auto& group : plantedGroups)
        bases.push_back(group.front());
    std::shuffle(priority.begin(), priority.end(), std::mt19937(5));
    std::stable_partition(priority.begin(), priority.end(),
                          [&](int i) { return std::binary_search(bases.begin(), bases.end(), i); });

    const std::atomic<bool> cancelled{false};
    // Handed over in the order of priority, as the search does.
    std::vector<quint64> ordered;
    ordered.reserve(prints.size());
    for (int index : priority)
        ordered.push_back(prints[std::size_t(index)]);
    FlatLists groups;
    // Every near pair taken as confirmed: the closer look is not timed here.
    const double grouping = fastest(
        3, [&] { groups = groupConfirmedPairs(ordered.size(), nearPairs(ordered, SimilarThreshold, cancelled)); });
    const long peak = test::statusKilobytes("VmHWM:");

    // Each fingerprint's group, by its kept fingerprint, in the fingerprints' own numbers.
    std::vector<int> groupOf(prints.size(), -1);
    for (std::size_t group = 0; group < groups.count(); ++group)
        groupOf[std::size_t(priority[std::size_t(groups.list(group).front())])] = int(group);
    int found = 0;
    for (const auto& members : plantedGroups) {
        const int group = groupOf[std::size_t(members.front())];
        if (group >= 0 && std::all_of(members.begin() + 1, members.end(), [&](int member) {
                const std::span<const int> list = groups.list(std::size_t(group));
                return std::any_of(list.begin() + 1, list.end(),
                                   [&](int place) { return priority[std::size_t(place)] == member; });
            }))
            ++found;
    }

    // One full scan: every fingerprint against one, as comparing all pairs does.
    const int scans = 10000;
    QElapsedTimer timer;
    timer.start();
    qint64 near = 0;
    for (int scan = 0; scan < scans; ++scan) {
        const quint64 probe = prints[std::size_t(scan) * 97 % prints.size()];
        for (quint64 print : prints)
            near += std::popcount(print ^ probe) <= SimilarThreshold;
    }
    const double scanSeconds = double(timer.nsecsElapsed()) / 1e9;
    const double allPairs = scanSeconds / scans * double(prints.size()) / 2;

    std::printf("%d fingerprints, threshold %d: %zu groups; planted groups found %d of %d (%.2f %%) [%lld]\n", count,
                SimilarThreshold, groups.count(), found, planted, 100.0 * found / planted, near);
    std::printf("all pairs, estimated from %d full scans taking %.3f s: %.1f s\n", scans, scanSeconds, allPairs);
    printFigure("Grouping", grouping, ">= 100x faster", "all pairs", allPairs);
    std::printf("speed-up %.0fx; peak memory %.1f MiB above the start (goal <= 100 MiB)\n", allPairs / grouping,
                double(peak - baseline) / 1024);
    return 0;
}
