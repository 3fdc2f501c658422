#include "catalogue/TextPool.h"

#include <QCollator>
#include <QHashFunctions>

#include <algorithm>
#include <numeric>

namespace fotarium {

namespace {

constexpr TextId Free = ~TextId(0);

} // namespace

QByteArrayView TextPool::bytesOf(TextId id) const
{
    const qsizetype start = starts_[id];
    const qsizetype end = id + 1 < starts_.size() ? starts_[id + 1] : bytes_.size();
    return QByteArrayView(bytes_.constData() + start, end - start);
}

TextId TextPool::intern(QByteArrayView utf8)
{
    if (2 * (texts_.size() + 1) > slots_.size())
        grow();
    const std::size_t hash = qHashBits(utf8.data(), std::size_t(utf8.size()));
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    for (; slots_[at].id != Free; at = (at + 1) & mask) {
        if (slots_[at].hash == hash && bytesOf(slots_[at].id) == utf8)
            return slots_[at].id;
    }
    const auto id = TextId(texts_.size());
    slots_[at] = {hash, id};
    starts_.push_back(bytes_.size());
    bytes_.append(utf8);
    texts_.push_back(QString::fromUtf8(utf8));
    return id;
}

TextId TextPool::intern(const QString& text) { return intern(QByteArrayView(text.toUtf8())); }

void TextPool::grow()
{
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{0, Free});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.id == Free)
            continue;
        std::size_t at = slot.hash & mask;
        while (slots_[at].id != Free)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

const std::vector<quint32>& TextPool::ranks(const QCollator& collator) const
{
    if (ranks_.size() == texts_.size())
        return ranks_;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts_.size());
    for (const QString& text : texts_)
        keys.push_back(collator.sortKey(text));
    std::vector<TextId> byKey(texts_.size());
    std::iota(byKey.begin(), byKey.end(), TextId(0));
    std::sort(byKey.begin(), byKey.end(), [&](TextId a, TextId b) { return keys[a].compare(keys[b]) < 0; });
    ranks_.assign(texts_.size(), 0);
    for (std::size_t i = 1; i < byKey.size(); ++i) {
        const bool tie = keys[byKey[i - 1]].compare(keys[byKey[i]]) == 0;
        ranks_[byKey[i]] = tie ? ranks_[byKey[i - 1]] : quint32(i);
    }
    return ranks_;
}

} // namespace fotarium
