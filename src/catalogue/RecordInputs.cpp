/*
 * Keeps the records as parallel arrays, where one index stands for the same record in each, rather
 * than as one object per record. A path shared by many records is stored once and referred to by
 * number, and the names lie end to end in one UTF-16 buffer, found by start and length. Both ways
 * of filling go through add, and file joins path and name again on demand. Sorting comes after the
 * last add, because it gives up the times and the path lookup.
 */
#include "catalogue/RecordInputs.h"

#include "catalogue/Dataset.h"
#include "catalogue/RecordWalk.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace fotarium {

namespace {

constexpr qint64 NoTime = std::numeric_limits<qint64>::min();

// Puts values in the order given: order[i] is the index of the value that goes to i.
template <typename T>
void permute(std::vector<T>& values, const std::vector<quint32>& order)
{
    // The order {2, 0, 1} turns a, b, c into c, a, b.
    std::vector<T> sorted;
    sorted.reserve(values.size());
    for (quint32 from : order)
        sorted.push_back(values[from]);
    values = std::move(sorted);
}

} // namespace

RecordInputs::RecordInputs(const std::vector<RecordInput>& records)
{
    reserve(records.size());
    // The file must end with the name, since only the name's length is cut off: /a/b.jpg with
    // b.jpg leaves /a/.
    for (const RecordInput& record : records)
        add(record.ref, record.file.chopped(record.name.size()), record.name, record.dateTime, record.tagged);
}

void RecordInputs::reserve(std::size_t count)
{
    refs_.reserve(count);
    times_.reserve(count);
    paths_.reserve(count);
    nameStarts_.reserve(count);
    nameSizes_.reserve(count);
    tagged_.reserve(count);
}

void RecordInputs::add(qint64 ref, const QString& path, const QString& name, const QDateTime& dateTime, bool tagged)
{
    refs_.push_back(ref);
    times_.push_back(dateTime.isValid() ? dateTime.toMSecsSinceEpoch() : NoTime);
    auto known = pathIndex_.constFind(path);
    if (known == pathIndex_.constEnd()) {
        known = pathIndex_.insert(path, quint32(pathTexts_.size()));
        pathTexts_.append(path);
    }
    paths_.push_back(*known);
    // Taken before the name is appended: after a first name of 5 units the next one starts at 5.
    nameStarts_.push_back(quint32(names_.size()));
    nameSizes_.push_back(quint32(name.size()));
    names_.insert(names_.end(), name.utf16(), name.utf16() + name.size());
    tagged_.push_back(tagged ? 1 : 0);
}

QString RecordInputs::file(std::size_t record) const
{
    const std::u16string_view name = nameOf(record);
    const QString& path = pathTexts_[paths_[record]];
    QString file;
    file.reserve(path.size() + qsizetype(name.size()));
    file.append(path).append(QStringView(name.data(), qsizetype(name.size())));
    return file;
}

void RecordInputs::sortByDateTimeAndName()
{
    std::vector<quint32> order(size());
    std::iota(order.begin(), order.end(), 0u);
    // A missing time is the least value, so it comes first; names compare
    // as QString compares them, by their UTF-16 units.
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        if (times_[a] != times_[b])
            return times_[a] < times_[b];
        return nameOf(a) < nameOf(b);
    });
    // Compared for the last time above, so both are released before permute needs room for a
    // second copy of an array. The texts stay where they are; only the numbers pointing at them
    // move.
    times_ = {};
    pathIndex_ = {};
    permute(refs_, order);
    permute(paths_, order);
    permute(nameStarts_, order);
    permute(nameSizes_, order);
    permute(tagged_, order);
}

RecordInputs recordInputs(const Dataset& pix)
{
    RecordInputs records;
    const int count = pix.RecordCount();
    records.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row)
        records.add(pix.valueAt(row, Field::Ref).toLongLong(), pix.textAt(row, Field::Path), pix.textAt(row, Field::Name),
                    pix.valueAt(row, Field::DateTime).toDateTime(), isTagged(pix, row));
    return records;
}

} // namespace fotarium
