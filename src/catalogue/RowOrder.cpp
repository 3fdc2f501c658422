#include "catalogue/RowOrder.h"

#include "core/Error.h"

#include <QCollator>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>

namespace fotarium {

namespace {

// A row's value of one field reduced to something that compares as the field
// does: nulls first, then the value (or, for text, its collation rank); the
// row index settles ties, which is the query's order.
struct SortEntry {
    qint64 value;
    int index;
    bool present;
    bool operator<(const SortEntry& other) const
    {
        if (present != other.present)
            return !present;
        if (value != other.value)
            return value < other.value;
        return index < other.index;
    }
    bool sameKey(const SortEntry& other) const { return present == other.present && value == other.value; }
};

// Doubles as integers that order the same way (SQLite stores no NaN).
qint64 orderedBits(double value)
{
    const auto bits = std::bit_cast<qint64>(value == 0 ? 0.0 : value);
    return bits < 0 ? bits ^ std::numeric_limits<qint64>::max() : bits;
}

qint64 sortValue(const CatalogueRow& row, Field field, const LargeVector<quint32>* ranks)
{
    switch (field) {
    case Field::Ref: return row.Ref;
    case Field::ID: return row.ID;
    case Field::Size: return orderedBits(row.Size);
    case Field::DateTime: return row.DateTime;
    default: return (*ranks)[row.textId(field)];
    }
}

SortEntry entryOf(const RowSet& set, int index, Field field, const LargeVector<quint32>* ranks)
{
    const CatalogueRow& row = set.rows[std::size_t(index)];
    if (row.isNull(field))
        return {0, index, false};
    return {sortValue(row, field, ranks), index, true};
}

void sortRange(int* first, int* last, const RowSet& set, const std::vector<Field>& key, std::size_t level);

// Sorts each run of equal values by the fields after key[level].
template <typename Entries, typename Same>
void sortRuns(int* first, const Entries& entries, const RowSet& set, const std::vector<Field>& key, std::size_t level,
              Same same)
{
    if (level + 1 == key.size())
        return;
    std::size_t runStart = 0;
    for (std::size_t i = 1; i <= entries.size(); ++i) {
        if (i == entries.size() || !same(entries[i], entries[runStart])) {
            sortRange(first + runStart, first + i, set, key, level + 1);
            runStart = i;
        }
    }
}

// A range as long as a good part of the texts sorts by counting its ranks:
// no comparisons, and no list of entries beside the range. Equal ranks keep
// the range's order, which is the query's among rows equal so far.
bool sortByCounting(int* first, int* last, const RowSet& set, Field field, const LargeVector<quint32>& ranks)
{
    const auto size = std::size_t(last - first);
    if (size * 4 < ranks.size())
        return false;
    const auto slot = [&](int index) {
        const CatalogueRow& row = set.rows[std::size_t(index)];
        return row.isNull(field) ? 0u : ranks[row.textId(field)] + 1;
    };
    LargeVector<quint32> start(ranks.size() + 2, 0);
    for (const int* i = first; i != last; ++i)
        ++start[slot(*i) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    LargeVector<int> sorted(size);
    for (const int* i = first; i != last; ++i)
        sorted[start[slot(*i)]++] = *i;
    std::copy(sorted.begin(), sorted.end(), first);
    return true;
}

// Texts sort as one 64-bit number each, rank (0 for null) above row index,
// half the size of entries of a value, an index and a flag, and compared
// in one step.
void sortRangeByText(int* first, int* last, const RowSet& set, const std::vector<Field>& key, std::size_t level)
{
    const Field field = key[level];
    const LargeVector<quint32>& ranks = set.texts.ranks(set.collator);
    if (level + 1 == key.size() && sortByCounting(first, last, set, field, ranks))
        return;
    LargeVector<quint64> entries(std::size_t(last - first));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CatalogueRow& row = set.rows[std::size_t(first[i])];
        const quint64 value = row.isNull(field) ? 0 : quint64(ranks[row.textId(field)]) + 1;
        entries[i] = value << 32 | quint32(first[i]);
    }
    std::sort(entries.begin(), entries.end());
    for (std::size_t i = 0; i < entries.size(); ++i)
        first[i] = int(quint32(entries[i]));
    sortRuns(first, entries, set, key, level, [](quint64 a, quint64 b) { return a >> 32 == b >> 32; });
}

// Sorts a range by key[level] and the fields after it. Only runs of equal
// values go on to the next field.
void sortRange(int* first, int* last, const RowSet& set, const std::vector<Field>& key, std::size_t level)
{
    if (last - first < 2 || level == key.size())
        return;
    const Field field = key[level];
    if (isTextField(field)) {
        sortRangeByText(first, last, set, key, level);
        return;
    }
    std::vector<SortEntry> entries(std::size_t(last - first));
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = entryOf(set, first[i], field, nullptr);
    std::sort(entries.begin(), entries.end());
    for (std::size_t i = 0; i < entries.size(); ++i)
        first[i] = entries[i].index;
    sortRuns(first, entries, set, key, level, [](const SortEntry& a, const SortEntry& b) { return a.sameKey(b); });
}

} // namespace

std::vector<Field> parseSortKey(const QString& names)
{
    std::vector<Field> key;
    for (const QString& part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        const auto field = fieldFromName(name);
        if (!field)
            throw Error(QStringLiteral("Field '%1' not found").arg(name));
        key.push_back(*field);
    }
    return key;
}

void sortRows(LargeVector<int>& order, const RowSet& set, const std::vector<Field>& key)
{
    if (!std::is_sorted(order.begin(), order.end()))
        std::sort(order.begin(), order.end());
    sortRange(order.data(), order.data() + order.size(), set, key, 0);
}

bool rowBefore(const RowSet& set, int a, int b, const std::vector<Field>& key)
{
    for (const Field field : key) {
        if (const int c = compareField(set.rows[std::size_t(a)], set.rows[std::size_t(b)], field, set.texts, set.collator); c != 0)
            return c < 0;
    }
    return a < b;
}

void mergeAppended(LargeVector<int>& order, std::size_t sorted, std::size_t end, const RowSet& set,
                   const std::vector<Field>& key)
{
    sortRange(order.data() + sorted, order.data() + end, set, key, 0);
    // Texts compare by rank here: a merge makes as many comparisons as rows.
    std::vector<const LargeVector<quint32>*> ranks;
    for (const Field field : key)
        ranks.push_back(isTextField(field) ? &set.texts.ranks(set.collator) : nullptr);
    const auto before = [&](int a, int b) {
        for (std::size_t level = 0; level < key.size(); ++level) {
            const SortEntry ea = entryOf(set, a, key[level], ranks[level]);
            const SortEntry eb = entryOf(set, b, key[level], ranks[level]);
            if (!ea.sameKey(eb))
                return ea < eb;
        }
        return a < b;
    };
    std::inplace_merge(order.begin(), order.begin() + std::ptrdiff_t(sorted), order.begin() + std::ptrdiff_t(end), before);
}

LargeVector<int> allRecordsOrder(const LargeVector<CatalogueRow>& rows, const std::vector<quint8>& dateForms,
                                 const TextPool& texts)
{
    struct Entry {
        qint64 time;
        int row;
    };
    LargeVector<Entry> entries(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CatalogueRow& row = rows[i];
        const qint64 time = row.isNull(Field::DateTime) ? std::numeric_limits<qint64>::min() : row.DateTime * 4 + dateForms[i];
        entries[i] = {time, int(i)};
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.time != b.time ? a.time < b.time : a.row < b.row;
    });
    const auto before = [&](const Entry& ea, const Entry& eb) {
        const CatalogueRow& a = rows[std::size_t(ea.row)];
        const CatalogueRow& b = rows[std::size_t(eb.row)];
        if (a.isNull(Field::Name) != b.isNull(Field::Name))
            return a.isNull(Field::Name);
        if (!a.isNull(Field::Name)) {
            const TextBytes a8 = texts.utf8(a.textId(Field::Name)), b8 = texts.utf8(b.textId(Field::Name));
            const QByteArrayView na = a8.view(), nb = b8.view();
            if (const int c = std::memcmp(na.data(), nb.data(), std::size_t(std::min(na.size(), nb.size()))); c != 0)
                return c < 0;
            if (na.size() != nb.size())
                return na.size() < nb.size();
        }
        return a.Ref < b.Ref;
    };
    // Rows of the same DateTime, by Name and Ref.
    for (std::size_t start = 0; start < entries.size();) {
        std::size_t end = start + 1;
        while (end < entries.size() && entries[end].time == entries[start].time)
            ++end;
        if (end - start > 1)
            std::sort(entries.begin() + std::ptrdiff_t(start), entries.begin() + std::ptrdiff_t(end), before);
        start = end;
    }
    LargeVector<int> order(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].row;
    return order;
}

std::size_t insertPosition(const LargeVector<int>& order, const RowSet& set, int rowIndex, const std::vector<Field>& key)
{
    const auto before = [&](int other, int) { return rowBefore(set, other, rowIndex, key); };
    return std::size_t(std::lower_bound(order.begin(), order.end(), 0, before) - order.begin());
}

} // namespace fotarium
