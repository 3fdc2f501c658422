#include "catalogue/TextPool.h"

#include "catalogue/Collation.h"
#include "core/Error.h"
#include "core/ParallelWork.h"
#include "core/ReleaseMemory.h"

#include <QCollator>
#include <QHashFunctions>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <numeric>

namespace fotarium {

namespace {

// A text's place is its block in the high bits and its offset in the low
// ones. A text longer than a block gets a block of its own, at offset 0.
constexpr int OffsetBits = 20;
constexpr std::size_t BlockSize = std::size_t(1) << OffsetBits;
constexpr std::size_t MaxBlocks = std::size_t(1) << (32 - OffsetBits);

// Each text starts with its length and whether it is valid UTF-8, as a
// variable-length number: one byte for the lengths of file names.
std::size_t putHeader(char* out, quint64 header)
{
    std::size_t n = 0;
    for (; header >= 0x80; header >>= 7)
        out[n++] = char(quint8(header) | 0x80);
    out[n++] = char(header);
    return n;
}

// Ranks are worked out over runs of this many texts, each sorted by sort
// keys made for it alone, so that the keys of a million texts never exist
// at once; the sorted runs are then merged by comparing their texts.
constexpr TextId RunLength = 1u << 16;

int threadCount() { return std::max(1, QThreadPool::globalInstance()->maxThreadCount()); }

} // namespace

struct TextPool::Ranking {
    explicit Ranking(const QCollator& c) : collator(c)
    {
        for (int i = 0; i < threadCount(); ++i)
            collations.push_back(std::make_unique<Collation>(collator));
    }
    bool follows(const QCollator& c) const
    {
        return c.locale() == collator.locale() && c.caseSensitivity() == collator.caseSensitivity()
               && c.numericMode() == collator.numericMode() && c.ignorePunctuation() == collator.ignorePunctuation();
    }
    const Collation& collation() const { return *collations.front(); }

    QCollator collator;
    std::vector<std::unique_ptr<Collation>> collations; // one for each thread
    std::vector<TextId> sorted;                         // the ranked texts in order, while ranking
    std::vector<quint32> ranks;
};

TextPool::TextPool() = default;

TextPool::~TextPool() = default;

TextPool::Text TextPool::at(TextId id) const
{
    const quint32 place = at_[id];
    const char* p = blocks_[place >> OffsetBits].get() + (place & (BlockSize - 1));
    quint64 header = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = quint8(*p++);
        header |= quint64(byte & 0x7f) << shift;
        if (byte < 0x80)
            break;
    }
    return {p, qsizetype(header >> 1), (header & 1) == 0};
}

void TextPool::prefetch(TextId id) const
{
    const quint32 place = at_[id];
    __builtin_prefetch(blocks_[place >> OffsetBits].get() + (place & (BlockSize - 1)));
}

QByteArrayView TextPool::utf8(TextId id) const
{
    const Text t = at(id);
    return QByteArrayView(t.bytes, t.size);
}

QString TextPool::text(TextId id) const
{
    const Text t = at(id);
    return QString::fromUtf8(t.bytes, t.size);
}

quint32 TextPool::store(QByteArrayView utf8)
{
    const quint64 header = quint64(utf8.size()) << 1 | (utf8.isValidUtf8() ? 0 : 1);
    const std::size_t need = std::size_t(utf8.size()) + 10;
    std::size_t offset = blockUsed_;
    if (blocks_.empty() || blockUsed_ + need > blockSize_) {
        if (blocks_.size() == MaxBlocks)
            throw Error(QStringLiteral("The list's texts take more than 4 GiB."));
        blockSize_ = std::max(BlockSize, need);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
        offset = 0;
    }
    char* out = blocks_.back().get() + offset;
    const std::size_t headerSize = putHeader(out, header);
    if (!utf8.isEmpty())
        std::memcpy(out + headerSize, utf8.data(), std::size_t(utf8.size()));
    blockUsed_ = offset + headerSize + std::size_t(utf8.size());
    // A block of one long text is full: the next text starts a new one.
    if (blockSize_ > BlockSize)
        blockUsed_ = blockSize_;
    return quint32((blocks_.size() - 1) << OffsetBits | offset);
}

TextId TextPool::intern(QByteArrayView utf8)
{
    if (slots_.empty() && !at_.empty())
        rebuildIndex();
    if (4 * (at_.size() + 1) > 3 * slots_.size())
        grow();
    const auto hash = quint32(qHashBits(utf8.data(), std::size_t(utf8.size())));
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    for (; slots_[i] != 0; i = (i + 1) & mask) {
        if (quint32(slots_[i] >> 32) == hash) {
            const auto id = TextId(quint32(slots_[i]) - 1);
            if (this->utf8(id) == utf8)
                return id;
        }
    }
    const auto id = TextId(at_.size());
    at_.push_back(store(utf8));
    slots_[i] = quint64(hash) << 32 | (quint64(id) + 1);
    return id;
}

TextId TextPool::intern(const QString& text) { return intern(QByteArrayView(text.toUtf8())); }

void TextPool::releaseIndex() { releaseMemory(slots_); }

void TextPool::rebuildIndex()
{
    std::size_t size = 64;
    while (3 * size < 4 * (at_.size() + 1))
        size *= 2;
    slots_.assign(size, 0);
    const std::size_t mask = size - 1;
    // The table of a million texts is far larger than the caches: a batch
    // of texts is hashed and its slots asked for before any is placed, so
    // that the waits for them overlap instead of following each other.
    constexpr TextId Batch = 16;
    std::array<quint32, Batch> hashes{};
    const auto count = TextId(at_.size());
    for (TextId first = 0; first < count; first += Batch) {
        const TextId end = std::min(count, first + Batch);
        for (TextId id = first; id < end; ++id) {
            const QByteArrayView bytes = utf8(id);
            hashes[id - first] = quint32(qHashBits(bytes.data(), std::size_t(bytes.size())));
            __builtin_prefetch(&slots_[hashes[id - first] & mask], 1);
        }
        for (TextId id = first; id < end; ++id) {
            const quint32 hash = hashes[id - first];
            std::size_t i = hash & mask;
            while (slots_[i] != 0)
                i = (i + 1) & mask;
            slots_[i] = quint64(hash) << 32 | (quint64(id) + 1);
        }
    }
}

void TextPool::grow()
{
    std::vector<quint64> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, old.size() * 2), 0);
    const std::size_t mask = slots_.size() - 1;
    for (const quint64 slot : old) {
        if (slot == 0)
            continue;
        std::size_t i = std::size_t(slot >> 32) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

namespace {

// A text for the collator: its bytes when they are valid UTF-8, which ICU
// compares as they lie, otherwise the text Qt reads from them.
int compareTexts(const Collation& collation, QByteArrayView a, bool aValid, QByteArrayView b, bool bValid)
{
    if (aValid && bValid)
        return collation.compareUtf8(a, b);
    return collation.compare(QString::fromUtf8(a), QString::fromUtf8(b));
}

int compareKeys(const quint8* a, std::size_t aSize, const quint8* b, std::size_t bSize)
{
    if (const int c = std::memcmp(a, b, std::min(aSize, bSize)); c != 0)
        return c;
    return aSize < bSize ? -1 : (aSize > bSize ? 1 : 0);
}

// The texts in the order of their ranks, by counting.
std::vector<TextId> sortedByRank(const std::vector<quint32>& ranks)
{
    std::vector<quint32> start(ranks.size() + 1, 0);
    for (const quint32 rank : ranks)
        ++start[rank + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<TextId> sorted(ranks.size());
    for (TextId id = 0; id < ranks.size(); ++id)
        sorted[start[ranks[id]]++] = id;
    return sorted;
}

} // namespace

int TextPool::compare(TextId a, TextId b, const QCollator& collator) const
{
    if (a == b)
        return 0;
    if (!ranking_ || !ranking_->follows(collator))
        ranking_ = std::make_unique<Ranking>(collator);
    const Text ta = at(a), tb = at(b);
    return compareTexts(ranking_->collation(), QByteArrayView(ta.bytes, ta.size), ta.valid,
                        QByteArrayView(tb.bytes, tb.size), tb.valid);
}

const std::vector<quint32>& TextPool::ranks(const QCollator& collator) const
{
    if (!ranking_ || !ranking_->follows(collator))
        ranking_ = std::make_unique<Ranking>(collator);
    Ranking& r = *ranking_;
    const auto first = TextId(r.ranks.size());
    const auto count = TextId(at_.size());
    if (first == count)
        return r.ranks;
    r.sorted = sortedByRank(r.ranks);

    const auto less = [this, &r](TextId a, TextId b) {
        const Text ta = at(a), tb = at(b);
        return compareTexts(r.collation(), QByteArrayView(ta.bytes, ta.size), ta.valid, QByteArrayView(tb.bytes, tb.size),
                            tb.valid) < 0;
    };

    // The new texts, run by run, each run sorted by its keys on one of the
    // threads; a thread's keys live only while it sorts its run.
    std::vector<TextId> fresh(count - first);
    const auto runs = qint64((fresh.size() + RunLength - 1) / RunLength);
    std::atomic<qint64> nextRun{0};
    const std::atomic<bool> never{false};
    forEachInParallel(std::min<qint64>(runs, qint64(r.collations.size())), never, [&](qint64 thread) {
        const Collation& collation = *r.collations[std::size_t(thread)];
        std::vector<quint8> keys;
        std::vector<quint32> starts;
        std::vector<quint32> byKey;
        for (qint64 run; (run = nextRun.fetch_add(1)) < runs;) {
            const TextId from = first + TextId(run) * RunLength;
            const TextId to = std::min(count, from + RunLength);
            keys.clear();
            starts.clear();
            // The two kinds of keys do not compare with each other: a run
            // has plain keys only when all its texts do.
            bool plain = true;
            for (TextId id = from; id < to && plain; ++id)
                plain = collation.hasPlainKey(utf8(id));
            for (TextId id = from; id < to; ++id) {
                starts.push_back(quint32(keys.size()));
                if (plain)
                    collation.appendPlainKey(utf8(id), keys);
                else
                    collation.appendKey(text(id), keys);
            }
            starts.push_back(quint32(keys.size()));
            byKey.resize(to - from);
            std::iota(byKey.begin(), byKey.end(), 0u);
            std::sort(byKey.begin(), byKey.end(), [&](quint32 a, quint32 b) {
                return compareKeys(keys.data() + starts[a], starts[a + 1] - starts[a], keys.data() + starts[b],
                                   starts[b + 1] - starts[b])
                       < 0;
            });
            for (std::size_t i = 0; i < byKey.size(); ++i)
                fresh[from - first + i] = from + byKey[i];
        }
    });

    // Runs merged two by two, the merges of a round side by side.
    std::vector<TextId> merged(fresh.size());
    for (std::size_t width = RunLength; width < fresh.size(); width *= 2) {
        const auto pairs = qint64((fresh.size() + 2 * width - 1) / (2 * width));
        forEachInParallel(pairs, never, [&](qint64 pair) {
            const std::size_t lo = std::size_t(pair) * 2 * width;
            const std::size_t mid = std::min(lo + width, fresh.size());
            const std::size_t hi = std::min(lo + 2 * width, fresh.size());
            std::merge(fresh.begin() + std::ptrdiff_t(lo), fresh.begin() + std::ptrdiff_t(mid),
                       fresh.begin() + std::ptrdiff_t(mid), fresh.begin() + std::ptrdiff_t(hi),
                       merged.begin() + std::ptrdiff_t(lo), less);
        });
        fresh.swap(merged);
    }
    releaseMemory(merged);

    // Then among the texts ranked before.
    if (r.sorted.empty()) {
        r.sorted = std::move(fresh);
    } else {
        // As std::merge, with the texts a few steps ahead asked for early:
        // the ranked ones lie all over the pool, and each comparison would
        // otherwise wait for memory.
        const std::vector<TextId>& old = r.sorted;
        std::vector<TextId> all;
        all.reserve(old.size() + fresh.size());
        constexpr std::size_t Ahead = 8;
        std::size_t o = 0, n = 0;
        while (o < old.size() && n < fresh.size()) {
            if (o + 2 * Ahead < old.size())
                __builtin_prefetch(&at_[old[o + 2 * Ahead]]);
            if (o + Ahead < old.size())
                prefetch(old[o + Ahead]);
            if (less(fresh[n], old[o]))
                all.push_back(fresh[n++]);
            else
                all.push_back(old[o++]);
        }
        all.insert(all.end(), old.begin() + std::ptrdiff_t(o), old.end());
        all.insert(all.end(), fresh.begin() + std::ptrdiff_t(n), fresh.end());
        r.sorted = std::move(all);
    }
    releaseMemory(fresh);

    // Two texts ranked before that still follow each other tie when their
    // old ranks did: only the pairs with a new text are compared again, and
    // a few new texts among a million old ones cost a few comparisons.
    r.ranks.resize(count);
    quint32 previousOldRank = 0;
    for (std::size_t i = 0; i < r.sorted.size(); ++i) {
        const TextId id = r.sorted[i];
        const quint32 oldRank = id < first ? r.ranks[id] : 0;
        bool tie = false;
        if (i > 0) {
            const TextId before = r.sorted[i - 1];
            tie = before < first && id < first ? previousOldRank == oldRank : !less(before, id);
        }
        previousOldRank = oldRank;
        r.ranks[id] = tie ? r.ranks[r.sorted[i - 1]] : quint32(i);
    }
    releaseMemory(r.sorted); // the ranks give it back when texts come
    return r.ranks;
}

} // namespace fotarium
