/*
 * Finds pairs of close fingerprints and then builds groups out of confirmed pairs, with plain
 * indices into the caller's vector as the identity of a picture throughout. The pair search makes
 * one pass per 16-bit quarter: it buckets the indices by that quarter, then lets parallel blocks
 * of buckets compare neighbours and append to one list behind a mutex. Grouping lays each
 * picture's partners side by side in one flat array and walks the pictures from index 0 up, so a
 * lower index has the first claim. The two functions share no state.
 */
#include "duplicates/FingerprintGroups.h"

#include "core/ParallelWork.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <span>

namespace fotarium {

namespace {

constexpr int Quarters = 4;
constexpr int QuarterBits = 16;
constexpr int Keys = 1 << QuarterBits;
// One parallel task covers this many buckets, which makes 65536 / 256 = 256 tasks. It must divide
// Keys evenly, or the last buckets would never be visited.
constexpr int KeysPerBlock = 256;

int quarterOf(quint64 print, int quarter)
{
    return int((print >> (quarter * QuarterBits)) & (Keys - 1));
}

// The 16-bit masks of at most `radius` bits, the empty mask first.
std::vector<int> masksUpTo(int radius)
{
    std::vector<int> masks;
    for (int mask = 0; mask < Keys; ++mask) {
        if (std::popcount(unsigned(mask)) <= radius)
            masks.push_back(mask);
    }
    // nearPairs skips element 0 as the empty mask, so the order by bit count matters. Radius 1
    // gives 17 masks: 0, then 1, 2, 4 and so on.
    std::stable_sort(masks.begin(), masks.end(),
                     [](int a, int b) { return std::popcount(unsigned(a)) < std::popcount(unsigned(b)); });
    return masks;
}

// The fingerprints' indices bucketed by one quarter; the fingerprints
// themselves are not copied, since a million of them weigh 8 MB.
struct QuarterIndex {
    std::vector<quint32> start; // Keys + 1 offsets
    std::vector<int> ids;

    QuarterIndex(const std::vector<quint64>& all, int quarter) : start(Keys + 1, 0), ids(all.size())
    {
        // Counts go one slot up so that the running sum turns them into bucket starts. Keys 0, 2,
        // 2 give the starts 0, 1, 1, 3: bucket 1 is empty and bucket 2 is ids[1] and ids[2].
        for (quint64 print : all)
            ++start[std::size_t(quarterOf(print, quarter)) + 1];
        for (int key = 0; key < Keys; ++key)
            start[std::size_t(key) + 1] += start[std::size_t(key)];
        std::vector<quint32> next(start.begin(), start.end() - 1);
        for (std::size_t id = 0; id < all.size(); ++id) {
            ids[next[std::size_t(quarterOf(all[id], quarter))]++] = int(id);
        }
    }
};

} // namespace

std::vector<std::pair<int, int>> nearPairs(const std::vector<quint64>& prints, int threshold,
                                           const std::atomic<bool>& cancelled)
{
    // Rounding down loses no pair. With threshold 10 the radius is 2, and four quarters of at
    // least 3 differing bits each would already make 12.
    const int radius = threshold / Quarters;
    const std::vector<int> masks = masksUpTo(radius);
    // Found on the first quarter within the radius only, so each pair comes once.
    auto firstCloseQuarter = [radius](quint64 a, quint64 b) {
        for (int quarter = 0; quarter < Quarters; ++quarter) {
            if (std::popcount(unsigned(quarterOf(a ^ b, quarter))) <= radius)
                return quarter;
        }
        return Quarters;
    };
    std::vector<std::pair<int, int>> pairs;
    std::mutex pairsLock;
    for (int quarter = 0; quarter < Quarters && !cancelled; ++quarter) {
        const QuarterIndex index(prints, quarter);
        forEachInParallel(Keys / KeysPerBlock, cancelled, [&](qint64 block) {
            std::vector<std::pair<int, int>> found;
            auto consider = [&](quint32 i, quint32 j) {
                const quint64 a = prints[std::size_t(index.ids[i])];
                const quint64 b = prints[std::size_t(index.ids[j])];
                // Near buckets vouch for 16 bits only, so the whole distance is checked here. A
                // pair close on quarters 0 and 2 is met in both passes and kept in pass 0.
                if (std::popcount(a ^ b) <= threshold && firstCloseQuarter(a, b) == quarter)
                    found.emplace_back(std::min(index.ids[i], index.ids[j]), std::max(index.ids[i], index.ids[j]));
            };
            for (int key = int(block) * KeysPerBlock; key < int(block + 1) * KeysPerBlock; ++key) {
                const quint32 begin = index.start[std::size_t(key)];
                const quint32 end = index.start[std::size_t(key) + 1];
                if (begin == end)
                    continue;
                for (quint32 i = begin; i < end; ++i) {
                    for (quint32 j = i + 1; j < end; ++j)
                        consider(i, j);
                }
                for (std::size_t m = 1; m < masks.size(); ++m) {
                    // XOR works both ways: key 5 with mask 3 leads to 6, and key 6 with mask 3
                    // back to 5. Only the lower key compares the two buckets.
                    const int other = key ^ masks[m];
                    if (other < key)
                        continue; // that pair of buckets is met from the other side
                    for (quint32 i = begin; i < end; ++i) {
                        for (quint32 j = index.start[std::size_t(other)]; j < index.start[std::size_t(other) + 1]; ++j)
                            consider(i, j);
                    }
                }
            }
            if (!found.empty()) {
                // One lock per block with finds, not one per pair. Blocks append as they finish,
                // so the order of the returned pairs is not fixed.
                const std::lock_guard guard(pairsLock);
                pairs.insert(pairs.end(), found.begin(), found.end());
            }
        });
    }
    return pairs;
}

FlatLists groupConfirmedPairs(std::size_t count, const std::vector<std::pair<int, int>>& confirmed)
{
    // The partners of each picture side by side.
    std::vector<quint32> start(count + 1, 0);
    // Each pair must come once, with both indices below count: a partner listed twice would enter
    // a group twice.
    for (const auto& [a, b] : confirmed) {
        ++start[std::size_t(a) + 1];
        ++start[std::size_t(b) + 1];
    }
    for (std::size_t i = 0; i < count; ++i)
        start[i + 1] += start[i];
    std::vector<int> partners(start[count]);
    // Each start serves as its own list's end while the lists fill, with no
    // copy of the offsets, and then moves up into place.
    for (const auto& [a, b] : confirmed) {
        partners[start[std::size_t(a)]++] = b;
        partners[start[std::size_t(b)]++] = a;
    }
    // Pairs (0,1) and (0,2) give the starts 0, 2, 3, 4, which filling turns into 2, 3, 4, 4;
    // moving them up one and clearing the first restores them. The copy runs backward because the
    // ranges overlap.
    std::copy_backward(start.begin(), start.end() - 1, start.end());
    start[0] = 0;
    auto partnersOf = [&](std::size_t picture) {
        return std::span<const int>(partners).subspan(start[picture], start[picture + 1] - start[picture]);
    };
    auto leans = [&](std::size_t picture) {
        const auto own = partnersOf(picture).size();
        for (int partner : partnersOf(picture)) {
            // One partner against its three leans (2 < 3), one against two does not (2 < 2 fails).
            // The counts are of all confirmed pairs, whatever has been grouped since.
            if (2 * own < partnersOf(std::size_t(partner)).size())
                return true;
        }
        return false;
    };
    FlatLists groups;
    std::vector<char> grouped(count, 0);
    auto formGroup = [&](std::size_t kept) {
        const std::size_t first = groups.members.size();
        groups.members.push_back(int(kept));
        for (int partner : partnersOf(kept)) {
            if (!grouped[std::size_t(partner)])
                groups.members.push_back(partner);
        }
        // All partners went to earlier groups, so the lone picture is taken out again before any
        // end offset is written.
        if (groups.members.size() == first + 1) {
            groups.members.pop_back();
            return;
        }
        // Partners stand in the order of the confirmed pairs; sorting behind the kept one makes
        // the group independent of it.
        std::sort(groups.members.begin() + qsizetype(first) + 1, groups.members.end());
        for (std::size_t member = first; member < groups.members.size(); ++member)
            grouped[std::size_t(groups.members[member])] = 1;
        groups.starts.push_back(groups.members.size());
    };
    std::vector<std::size_t> waiting;
    for (std::size_t picture = 0; picture < count; ++picture) {
        if (grouped[picture] || start[picture] == start[picture + 1])
            continue;
        if (leans(picture))
            waiting.push_back(picture);
        else
            formGroup(picture);
    }
    for (std::size_t picture : waiting) {
        if (!grouped[picture])
            formGroup(picture);
    }
    return groups;
}

} // namespace fotarium
