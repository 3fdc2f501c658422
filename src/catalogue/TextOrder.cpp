#include "catalogue/TextOrder.h"

#include "catalogue/Collation.h"
#include "core/ParallelWork.h"
#include "core/ReleaseMemory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>

namespace fotarium {

namespace {

const std::atomic<bool> Never{false};

// A stretch of a plain name: the ranks of thirteen of its characters from a
// given place, nine of seven bits and four of eight, 0 past its end (below
// every rank, so that a name that is the start of another comes first).
// Names are sorted by their first stretch, and only those that share it are
// read again, for the next one: most names part within a stretch or two,
// the stretches sort in the cache, and a name's bytes are read once for
// each stretch it shares with another, not once for each comparison.
struct Stretch {
    quint64 high;
    quint32 low;
    TextId id;

    bool operator<(const Stretch& other) const { return high != other.high ? high < other.high : low < other.low; }
    bool sameRanks(const Stretch& other) const { return high == other.high && low == other.low; }
    // Whether the name ends within the stretch: its last rank is past the end.
    bool ends() const { return (low & 0xff) == 0; }
};

constexpr std::size_t StretchLength = 13;

Stretch stretchOf(TextId id, QByteArrayView name, std::size_t from, const Collation& collation)
{
    const auto size = std::size_t(name.size());
    const auto rankAt = [&](std::size_t i) -> quint32 { return i < size ? collation.plainRank(name[qsizetype(i)]) : 0; };
    quint64 high = 0;
    for (std::size_t i = 0; i < 9; ++i)
        high = high << 7 | rankAt(from + i);
    quint32 low = 0;
    for (std::size_t i = 9; i < StretchLength; ++i)
        low = low << 8 | rankAt(from + i);
    return {high, low, id};
}

// A run of names whose stretches from `from` are equal.
struct Group {
    std::size_t begin;
    std::size_t end;
    std::size_t from;
};

void addGroups(const LargeVector<Stretch>& names, std::size_t begin, std::size_t end, std::size_t from,
               std::vector<Group>& groups)
{
    for (std::size_t i = begin; i < end;) {
        std::size_t j = i + 1;
        while (j < end && names[j].sameRanks(names[i]))
            ++j;
        if (j - i > 1)
            groups.push_back({i, j, from});
        i = j;
    }
}

// Sorts a group, and the groups within it one stretch further on, until
// every name is in its place; the names of a group that ends have equal
// ranks throughout, and the collation's later levels order them.
void sortGroup(LargeVector<Stretch>& names, std::vector<quint8>& same, const Group& whole, const TextPool& pool,
               const Collation& collation)
{
    std::vector<Group> groups{whole};
    while (!groups.empty()) {
        const Group group = groups.back();
        groups.pop_back();
        const auto first = names.begin() + std::ptrdiff_t(group.begin);
        const auto last = names.begin() + std::ptrdiff_t(group.end);
        if (first->ends()) {
            const auto compare = [&](const Stretch& a, const Stretch& b) {
                return collation.compareUtf8(pool.utf8(a.id), pool.utf8(b.id));
            };
            std::sort(first, last, [&](const Stretch& a, const Stretch& b) { return compare(a, b) < 0; });
            for (std::size_t i = group.begin + 1; i < group.end; ++i)
                same[i] = compare(names[i - 1], names[i]) == 0;
            continue;
        }
        const std::size_t from = group.from + StretchLength;
        for (auto name = first; name != last; ++name)
            *name = stretchOf(name->id, pool.utf8(name->id), from, collation);
        std::sort(first, last);
        addGroups(names, group.begin, group.end, from, groups);
    }
}

int compareKeys(const quint8* a, std::size_t aSize, const quint8* b, std::size_t bSize)
{
    if (const int c = std::memcmp(a, b, std::min(aSize, bSize)); c != 0)
        return c;
    return aSize < bSize ? -1 : (aSize > bSize ? 1 : 0);
}

// Texts are sorted by their keys over runs of this many, so that the keys
// of a million texts never exist at once; the sorted runs are then merged
// by comparing their texts.
constexpr std::size_t RunLength = std::size_t(1) << 16;

} // namespace

TextOrder orderPlainNames(std::vector<TextId> names, const TextPool& pool,
                          const std::vector<std::unique_ptr<Collation>>& collations)
{
    LargeVector<Stretch> stretches(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        stretches[i] = stretchOf(names[i], pool.utf8(names[i]), 0, *collations.front());
    releaseMemory(names);
    std::sort(stretches.begin(), stretches.end());

    // The groups that share their first stretch, shared out among the
    // threads whole: each thread sorts the groups that begin in its part.
    const std::size_t count = stretches.size();
    const std::size_t parts = count < RunLength ? 1 : collations.size();
    std::vector<std::size_t> bounds(parts + 1, count);
    for (std::size_t part = 0; part < parts; ++part) {
        std::size_t at = std::max(part * count / parts, part > 0 ? bounds[part - 1] : 0);
        while (at > 0 && at < count && stretches[at].sameRanks(stretches[at - 1]))
            ++at;
        bounds[part] = at;
    }
    TextOrder order;
    order.same.assign(count, 0);
    forEachInParallel(qint64(parts), Never, [&](qint64 part) {
        const Collation& collation = *collations[std::size_t(part)];
        std::vector<Group> groups;
        addGroups(stretches, bounds[std::size_t(part)], bounds[std::size_t(part) + 1], 0, groups);
        for (const Group& group : groups)
            sortGroup(stretches, order.same, group, pool, collation);
    });
    order.texts.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        order.texts[i] = stretches[i].id;
    return order;
}

TextOrder orderByKeys(std::vector<TextId> texts, const TextPool& pool,
                      const std::vector<std::unique_ptr<Collation>>& collations,
                      const std::function<int(TextId, TextId)>& compare)
{
    // Run by run, each run sorted by its keys on one of the threads; a
    // thread's keys live only while it sorts its run.
    const auto runs = qint64((texts.size() + RunLength - 1) / RunLength);
    std::atomic<qint64> nextRun{0};
    forEachInParallel(std::min<qint64>(runs, qint64(collations.size())), Never, [&](qint64 thread) {
        const Collation& collation = *collations[std::size_t(thread)];
        std::vector<quint8> keys;
        std::vector<quint32> starts;
        std::vector<TextId> byKey;
        for (qint64 run; (run = nextRun.fetch_add(1)) < runs;) {
            const std::size_t from = std::size_t(run) * RunLength;
            const std::size_t to = std::min(texts.size(), from + RunLength);
            keys.clear();
            starts.clear();
            for (std::size_t i = from; i < to; ++i) {
                starts.push_back(quint32(keys.size()));
                collation.appendKey(pool.text(texts[i]), keys);
            }
            starts.push_back(quint32(keys.size()));
            byKey.resize(to - from);
            std::iota(byKey.begin(), byKey.end(), 0u);
            std::sort(byKey.begin(), byKey.end(), [&](quint32 a, quint32 b) {
                return compareKeys(keys.data() + starts[a], starts[a + 1] - starts[a], keys.data() + starts[b],
                                   starts[b + 1] - starts[b])
                       < 0;
            });
            for (TextId& index : byKey)
                index = texts[from + index];
            std::copy(byKey.begin(), byKey.end(), texts.begin() + std::ptrdiff_t(from));
        }
    });

    // Runs merged two by two, the merges of a round side by side.
    const auto less = [&compare](TextId a, TextId b) { return compare(a, b) < 0; };
    std::vector<TextId> merged(texts.size());
    for (std::size_t width = RunLength; width < texts.size(); width *= 2) {
        const auto pairs = qint64((texts.size() + 2 * width - 1) / (2 * width));
        forEachInParallel(pairs, Never, [&](qint64 pair) {
            const std::size_t lo = std::size_t(pair) * 2 * width;
            const std::size_t mid = std::min(lo + width, texts.size());
            const std::size_t hi = std::min(lo + 2 * width, texts.size());
            std::merge(texts.begin() + std::ptrdiff_t(lo), texts.begin() + std::ptrdiff_t(mid),
                       texts.begin() + std::ptrdiff_t(mid), texts.begin() + std::ptrdiff_t(hi),
                       merged.begin() + std::ptrdiff_t(lo), less);
        });
        texts.swap(merged);
    }
    releaseMemory(merged);

    TextOrder order;
    order.same.assign(texts.size(), 0);
    for (std::size_t i = 1; i < texts.size(); ++i)
        order.same[i] = compare(texts[i - 1], texts[i]) == 0;
    order.texts = std::move(texts);
    return order;
}

TextOrder mergeTextOrders(TextOrder a, TextOrder b, const std::function<int(TextId, TextId)>& compare)
{
    if (b.texts.empty())
        return a;
    if (a.texts.empty())
        return b;
    TextOrder merged;
    const std::size_t total = a.texts.size() + b.texts.size();
    merged.texts.reserve(total);
    merged.same.reserve(total);
    std::size_t i = 0, j = 0;
    bool lastFromA = false;
    while (i < a.texts.size() || j < b.texts.size()) {
        const bool fromA = j == b.texts.size() || (i < a.texts.size() && compare(a.texts[i], b.texts[j]) <= 0);
        const TextId text = fromA ? a.texts[i] : b.texts[j];
        // Next to a text of its own list it is as equal as it was there.
        bool same = false;
        if (!merged.texts.empty())
            same = fromA == lastFromA ? (fromA ? a.same[i] : b.same[j]) != 0 : compare(merged.texts.back(), text) == 0;
        merged.texts.push_back(text);
        merged.same.push_back(same ? 1 : 0);
        if (fromA)
            ++i;
        else
            ++j;
        lastFromA = fromA;
    }
    return merged;
}

} // namespace fotarium
