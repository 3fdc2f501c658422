#include "catalogue/RowOrder.h"

#include "core/Error.h"

#include <QCollator>

#include <algorithm>
#include <bit>

namespace fotarium {

namespace {

// A field's value reduced to something that compares as the field does:
// nulls first, then the value (or, for text, its rank among the texts).
struct SortValue {
    bool present = false;
    qint64 value = 0;
    auto operator<=>(const SortValue&) const = default;
};

// Doubles as integers that order the same way (SQLite stores no NaN).
qint64 orderedBits(double value)
{
    const auto bits = std::bit_cast<qint64>(value == 0 ? 0.0 : value);
    return bits < 0 ? bits ^ std::numeric_limits<qint64>::max() : bits;
}

// Texts get their rank among the distinct texts of the range, found by sorting
// collation keys; a string shared by several rows is keyed once.
void rankTexts(std::vector<SortValue>& values, const int* first, const int* last,
               const std::vector<CatalogueRow>& rows, Field field, const QCollator& collator)
{
    QHash<const QChar*, int> distinctOf;
    std::vector<QCollatorSortKey> keys;
    std::vector<int> distinct(std::size_t(last - first), -1);
    for (const int* it = first; it != last; ++it) {
        const CatalogueRow& row = rows[std::size_t(*it)];
        if (row.isNull(field))
            continue;
        const QString& text = row.text(field);
        auto found = distinctOf.constFind(text.constData());
        if (found == distinctOf.constEnd()) {
            found = distinctOf.insert(text.constData(), int(keys.size()));
            keys.push_back(collator.sortKey(text));
        }
        distinct[std::size_t(it - first)] = found.value();
    }
    std::vector<int> byKey(keys.size());
    for (std::size_t i = 0; i < byKey.size(); ++i)
        byKey[i] = int(i);
    std::sort(byKey.begin(), byKey.end(), [&](int a, int b) { return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0; });
    std::vector<qint64> rank(keys.size());
    for (std::size_t i = 0; i < byKey.size(); ++i) {
        const bool tie = i > 0 && keys[std::size_t(byKey[i - 1])].compare(keys[std::size_t(byKey[i])]) == 0;
        rank[std::size_t(byKey[i])] = tie ? rank[std::size_t(byKey[i - 1])] : qint64(i);
    }
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        if (distinct[i] >= 0)
            values[i] = {true, rank[std::size_t(distinct[i])]};
    }
}

std::vector<SortValue> sortValues(const int* first, const int* last, const std::vector<CatalogueRow>& rows, Field field,
                                  const QCollator& collator)
{
    std::vector<SortValue> values(std::size_t(last - first));
    if (isTextField(field)) {
        rankTexts(values, first, last, rows, field, collator);
        return values;
    }
    for (const int* it = first; it != last; ++it) {
        const CatalogueRow& row = rows[std::size_t(*it)];
        if (row.isNull(field))
            continue;
        qint64 value = 0;
        switch (field) {
        case Field::Ref: value = row.Ref; break;
        case Field::ID: value = row.ID; break;
        case Field::Size: value = orderedBits(row.Size); break;
        default: value = row.DateTime; break;
        }
        values[std::size_t(it - first)] = {true, value};
    }
    return values;
}

// Sorts a range that is in query order by key[level] and the fields after it.
// Only runs of equal values go on to the next field, so a unique first field
// (such as Ref) never computes a collation key.
void sortRange(int* first, int* last, const std::vector<CatalogueRow>& rows, const std::vector<Field>& key,
               std::size_t level, const QCollator& collator)
{
    if (last - first < 2 || level == key.size())
        return;
    const std::vector<SortValue> values = sortValues(first, last, rows, key[level], collator);
    std::vector<std::pair<SortValue, int>> entries(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        entries[i] = {values[i], first[i]};
    std::sort(entries.begin(), entries.end()); // the row index settles ties: the query's order
    for (std::size_t i = 0; i < entries.size(); ++i)
        first[i] = entries[i].second;
    std::size_t runStart = 0;
    for (std::size_t i = 1; i <= entries.size(); ++i) {
        if (i == entries.size() || entries[i].first != entries[runStart].first) {
            sortRange(first + runStart, first + i, rows, key, level + 1, collator);
            runStart = i;
        }
    }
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

void sortRows(std::vector<int>& order, const std::vector<CatalogueRow>& rows, const std::vector<Field>& key,
              const QCollator& collator)
{
    std::sort(order.begin(), order.end());
    sortRange(order.data(), order.data() + order.size(), rows, key, 0, collator);
}

bool rowBefore(const std::vector<CatalogueRow>& rows, int a, int b, const std::vector<Field>& key,
               const QCollator& collator)
{
    for (const Field field : key) {
        if (const int c = compareField(rows[std::size_t(a)], rows[std::size_t(b)], field, collator); c != 0)
            return c < 0;
    }
    return a < b;
}

void mergeAppended(std::vector<int>& order, std::size_t sorted, std::size_t end,
                   const std::vector<CatalogueRow>& rows, const std::vector<Field>& key, const QCollator& collator)
{
    sortRange(order.data() + sorted, order.data() + end, rows, key, 0, collator);
    std::inplace_merge(order.begin(), order.begin() + std::ptrdiff_t(sorted), order.begin() + std::ptrdiff_t(end),
                       [&](int a, int b) { return rowBefore(rows, a, b, key, collator); });
}

std::size_t insertPosition(const std::vector<int>& order, const std::vector<CatalogueRow>& rows, int rowIndex,
                           const std::vector<Field>& key, const QCollator& collator)
{
    const auto before = [&](int other, int) { return rowBefore(rows, other, rowIndex, key, collator); };
    return std::size_t(std::lower_bound(order.begin(), order.end(), 0, before) - order.begin());
}

} // namespace fotarium
