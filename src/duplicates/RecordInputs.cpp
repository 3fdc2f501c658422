#include "duplicates/RecordInputs.h"

#include "catalogue/Dataset.h"
#include "catalogue/RecordWalk.h"
#include "core/ReleaseMemory.h"
#include "duplicates/KeepRules.h"

#include <algorithm>
#include <numeric>

namespace fotarium {

namespace {

constexpr qint64 NoTime = KeepFacts::NoTime;
constexpr std::size_t TypicalNameBytes = 16; // "IMG_1234.JPG", "DSC01234.JPG", and some room

// Puts values in the order given: order[i] is the index of the value that goes to i.
template <typename T>
void permute(std::vector<T>& values, const std::vector<quint32>& order)
{
    std::vector<T> sorted;
    sorted.reserve(values.size());
    for (quint32 from : order)
        sorted.push_back(values[from]);
    values = std::move(sorted);
}

// The UTF-8 character starting at the byte.
char32_t characterAt(std::string_view text, std::size_t at)
{
    const auto lead = uchar(text[at]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length && at + std::size_t(i) < text.size(); ++i)
        character = (character << 6) | (uchar(text[at + std::size_t(i)]) & 0x3F);
    return character;
}

// Where the character stands in the order of UTF-16 units.
char32_t utf16Rank(char32_t character)
{
    if (character < 0xD800)
        return character;
    if (character >= 0x10000)
        return 0xD800 + (character - 0x10000); // its first unit lies in 0xD800..0xDBFF
    return character + 0x100000;             // above every pair of units
}

} // namespace

bool comesBeforeAsUtf16(std::string_view a, std::string_view b)
{
    const auto [inA, inB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (inB == b.end())
        return false;
    if (inA == a.end())
        return true;
    // Both agree up to here, so the character that differs starts at the same byte in both.
    auto at = std::size_t(inA - a.begin());
    while (at > 0 && (uchar(a[at]) & 0xC0) == 0x80)
        --at;
    return utf16Rank(characterAt(a, at)) < utf16Rank(characterAt(b, at));
}

RecordInputs::RecordInputs(const std::vector<RecordInput>& records)
{
    reserve(records.size());
    for (const RecordInput& record : records)
        add(record.ref, record.file.chopped(record.name.size()), record.name, record.dateTime, record.tagged);
}

void RecordInputs::reserve(std::size_t count)
{
    refs_.reserve(count);
    times_.reserve(count);
    paths_.reserve(count);
    nameStarts_.reserve(count + 1);
    tagged_.reserve(count);
    // Room for names as long as a camera's, so that the list does not grow
    // by copying itself whole again and again; the pages never reached cost nothing.
    names_.reserve(count * TypicalNameBytes);
}

void RecordInputs::add(qint64 ref, const QString& path, const QString& name, const QDateTime& dateTime, bool tagged)
{
    add(ref, path.toUtf8(), name.toUtf8(), dateTime.isValid() ? std::optional(storedMoment(dateTime)) : std::nullopt,
        tagged);
}

void RecordInputs::add(qint64 ref, QByteArrayView path, QByteArrayView name, std::optional<StoredMoment> moment,
                       bool tagged)
{
    refs_.push_back(ref);
    times_.push_back(moment.value_or(NoTime));
    if (pathTexts_.isEmpty() || path != QByteArrayView(lastPath_)) {
        const QString text = QString::fromUtf8(path);
        auto known = pathIndex_.constFind(text);
        if (known == pathIndex_.constEnd()) {
            known = pathIndex_.insert(text, quint32(pathTexts_.size()));
            pathTexts_.append(text);
        }
        lastPath_ = path.toByteArray();
        lastPathIndex_ = *known;
    }
    paths_.push_back(lastPathIndex_);
    names_.insert(names_.end(), name.begin(), name.end());
    nameStarts_.push_back(quint32(names_.size()));
    tagged_.push_back(tagged ? 1 : 0);
}

QString RecordInputs::name(std::size_t record) const
{
    const std::string_view name = nameOf(record);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

QString RecordInputs::file(std::size_t record) const
{
    const std::string_view name = nameOf(record);
    return pathTexts_[paths_[record]] + QString::fromUtf8(name.data(), qsizetype(name.size()));
}

void RecordInputs::sortByDateTimeAndName()
{
    std::vector<quint32> order(size());
    std::iota(order.begin(), order.end(), 0u);
    // A missing time is the least value, so it comes first.
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        if (times_[a] != times_[b])
            return times_[a] < times_[b];
        return comesBeforeAsUtf16(nameOf(a), nameOf(b));
    });
    releaseMemory(pathIndex_);
    lastPath_.clear();
    permute(times_, order);
    permute(refs_, order);
    permute(paths_, order);
    permute(tagged_, order);
    std::vector<quint32> starts{0};
    starts.reserve(nameStarts_.size());
    std::vector<char> names;
    names.reserve(names_.size());
    for (quint32 from : order) {
        const std::string_view name = nameOf(from);
        names.insert(names.end(), name.begin(), name.end());
        starts.push_back(quint32(names.size()));
    }
    nameStarts_ = std::move(starts);
    names_ = std::move(names);
}

RecordInputs recordInputs(const Dataset& pix)
{
    RecordInputs records;
    const int count = pix.RecordCount();
    records.reserve(std::size_t(count));
    const QByteArray tagMark = TagMark.toUtf8();
    for (int row = 0; row < count; ++row)
        records.add(pix.valueAt(row, Field::Ref).toLongLong(), pix.utf8At(row, Field::Path), pix.utf8At(row, Field::Name),
                    pix.momentAt(row), pix.utf8At(row, Field::Tag) == QByteArrayView(tagMark));
    return records;
}

} // namespace fotarium
