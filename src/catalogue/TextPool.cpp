#include "catalogue/TextPool.h"

#include "catalogue/Collation.h"
#include "catalogue/TextOrder.h"
#include "core/Error.h"
#include "core/ReleaseMemory.h"

#include <QCollator>
#include <QHashFunctions>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace fotarium {

namespace {

// A text's place is its block in the high bits and its offset in the low
// ones. A text longer than a block gets a block of its own, at offset 0.
// The first block is smaller: a small list's texts fit in it, and a block
// as large as a huge page would be one as soon as it is touched.
constexpr int OffsetBits = 21;
constexpr std::size_t BlockSize = std::size_t(1) << OffsetBits;
constexpr std::size_t FirstBlockSize = std::size_t(256) << 10;
constexpr std::size_t MaxBlocks = std::size_t(1) << (32 - OffsetBits);

// Each text starts with its length, whether it is valid UTF-8 and whether
// it shares a start, as a variable-length number: one byte for the lengths
// of most file names. A text that shares a start follows with where the
// start lies (4 bytes) and its length (another such number), then the rest.
std::size_t putNumber(char* out, quint64 number)
{
    std::size_t n = 0;
    for (; number >= 0x80; number >>= 7)
        out[n++] = char(quint8(number) | 0x80);
    out[n++] = char(number);
    return n;
}

quint64 getNumber(const char*& p)
{
    quint64 number = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = quint8(*p++);
        number |= quint64(byte & 0x7f) << shift;
        if (byte < 0x80)
            return number;
    }
}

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
    LargeVector<quint32> ranks;
};

TextPool::TextPool() = default;

TextPool::~TextPool() = default;

TextBytes::TextBytes(QByteArrayView head, QByteArrayView tail) : head_(head), tail_(tail)
{
    if (tail.isEmpty()) {
        joined_ = head;
        return;
    }
    const auto size = std::size_t(head.size() + tail.size());
    char* out = local_.data();
    if (size > local_.size()) {
        heap_.resize(qsizetype(size));
        out = heap_.data();
    }
    std::memcpy(out, head.data(), std::size_t(head.size()));
    std::memcpy(out + head.size(), tail.data(), std::size_t(tail.size()));
    joined_ = QByteArrayView(out, qsizetype(size));
}

const char* TextPool::bytesAt(quint32 place) const { return blocks_[place >> OffsetBits].get() + (place & (BlockSize - 1)); }

TextPool::Text TextPool::at(TextId id) const
{
    const char* p = bytesAt(at_[id]);
    const quint64 header = getNumber(p);
    const auto size = qsizetype(header >> 2);
    const bool valid = (header & 2) == 0;
    if ((header & 1) == 0)
        return {QByteArrayView(p, size), {}, valid};
    quint32 startPlace = 0;
    std::memcpy(&startPlace, p, sizeof startPlace);
    p += sizeof startPlace;
    const auto startSize = qsizetype(getNumber(p));
    return {QByteArrayView(bytesAt(startPlace), startSize), QByteArrayView(p, size - startSize), valid};
}

TextBytes TextPool::utf8(TextId id) const
{
    const Text t = at(id);
    return TextBytes(t.head, t.tail);
}

QString TextPool::text(TextId id) const { return QString::fromUtf8(utf8(id).view()); }

quint32 TextPool::store(QByteArrayView utf8)
{
    // Shares the start of the text stored whole before it, up to the last
    // '/' of both, when that is long enough to be worth where it lies.
    constexpr qsizetype ShortestShared = 8;
    const qsizetype slash = utf8.lastIndexOf('/');
    const qsizetype startSize = slash + 1;
    const bool hasStart = startSize >= ShortestShared && startSize < utf8.size();
    const bool shared = hasStart && lastStart_.size == quint32(startSize)
                        && std::memcmp(bytesAt(lastStart_.place), utf8.data(), std::size_t(startSize)) == 0;
    const QByteArrayView rest = shared ? utf8.sliced(startSize) : utf8;

    const quint64 header = quint64(utf8.size()) << 2 | (utf8.isValidUtf8() ? 0 : 2) | (shared ? 1 : 0);
    const std::size_t need = std::size_t(rest.size()) + 20;
    std::size_t offset = blockUsed_;
    if (blocks_.empty() || blockUsed_ + need > blockSize_) {
        if (blocks_.size() == MaxBlocks)
            throw Error(QStringLiteral("The list's texts take more than 4 GiB."));
        blockSize_ = std::max(blocks_.empty() ? FirstBlockSize : BlockSize, need);
        std::unique_ptr<char[], Unmap> block(static_cast<char*>(mapLarge(blockSize_)), Unmap{blockSize_});
        blocks_.push_back(std::move(block));
        offset = 0;
    }
    const auto place = quint32((blocks_.size() - 1) << OffsetBits | offset);
    char* const start = blocks_.back().get() + offset;
    char* out = start + putNumber(start, header);
    if (shared) {
        std::memcpy(out, &lastStart_.place, sizeof lastStart_.place);
        out += sizeof lastStart_.place;
        out += putNumber(out, quint64(startSize));
    } else if (hasStart && blockSize_ <= BlockSize) {
        lastStart_ = {place + quint32(out - start), quint32(startSize)};
    }
    if (!rest.isEmpty())
        std::memcpy(out, rest.data(), std::size_t(rest.size()));
    blockUsed_ = offset + std::size_t(out - start) + std::size_t(rest.size());
    // A block of one long text is full: the next text starts a new one.
    if (blockSize_ > BlockSize)
        blockUsed_ = blockSize_;
    return place;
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
            if (this->utf8(id).view() == utf8)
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
            const TextBytes text = utf8(id);
            const QByteArrayView bytes = text.view();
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
    LargeVector<quint64> old = std::move(slots_);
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

// The texts in the order of their ranks, by counting.
std::vector<TextId> sortedByRank(const LargeVector<quint32>& ranks)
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
    return compareTexts(ranking_->collation(), TextBytes(ta.head, ta.tail), ta.valid, TextBytes(tb.head, tb.tail), tb.valid);
}

const LargeVector<quint32>& TextPool::ranks(const QCollator& collator) const
{
    if (!ranking_ || !ranking_->follows(collator))
        ranking_ = std::make_unique<Ranking>(collator);
    Ranking& r = *ranking_;
    const auto first = TextId(r.ranks.size());
    const auto count = TextId(at_.size());
    if (first == count)
        return r.ranks;
    const auto compare = [this, &r](TextId a, TextId b) {
        const Text ta = at(a), tb = at(b);
        return compareTexts(r.collation(), TextBytes(ta.head, ta.tail), ta.valid, TextBytes(tb.head, tb.tail), tb.valid);
    };

    // The new texts: plain names by their characters' ranks, the others by
    // their sort keys, and both merged.
    std::vector<TextId> plain, others;
    for (TextId id = first; id < count; ++id)
        (r.collation().hasPlainKey(utf8(id)) ? plain : others).push_back(id);
    TextOrder fresh = mergeTextOrders(orderPlainNames(std::move(plain), *this, r.collations),
                                      orderByKeys(std::move(others), *this, r.collations, compare), compare);

    // Then among the texts ranked before, which their ranks put in order.
    TextOrder all;
    if (first > 0) {
        TextOrder before;
        before.texts = sortedByRank(r.ranks);
        before.same.resize(before.texts.size(), 0);
        for (std::size_t i = 1; i < before.texts.size(); ++i)
            before.same[i] = r.ranks[before.texts[i - 1]] == r.ranks[before.texts[i]];
        all = mergeTextOrders(std::move(before), std::move(fresh), compare);
    } else {
        all = std::move(fresh);
    }

    r.ranks.resize(count);
    for (std::size_t i = 0; i < all.texts.size(); ++i)
        r.ranks[all.texts[i]] = all.same[i] ? r.ranks[all.texts[i - 1]] : quint32(i);
    return r.ranks;
}

} // namespace fotarium
