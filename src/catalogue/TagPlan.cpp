#include "catalogue/TagPlan.h"

#include "catalogue/Dataset.h"
#include "catalogue/RecordWalk.h"

#include <algorithm>

namespace fotarium {

namespace {

bool comesBefore(const RecordInput& a, const RecordInput& b)
{
    if (a.dateTime.isValid() != b.dateTime.isValid())
        return !a.dateTime.isValid();
    if (a.dateTime != b.dateTime)
        return a.dateTime < b.dateTime;
    return a.name < b.name;
}

// Makes the record current; false when it is gone, tagged, or its file is no
// longer the file that was read.
bool locateUnchanged(Dataset& pix, const PlannedRecord& record)
{
    if (!pix.Locate(record.ref) || isTagged(pix, pix.currentRow()))
        return false;
    const std::optional<FileIdentity> now = identifyFile(recordFile(pix));
    return now && *now == record.seen;
}

} // namespace

std::vector<RecordInput> recordInputs(const Dataset& pix)
{
    std::vector<RecordInput> records;
    const int count = pix.RecordCount();
    records.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row) {
        RecordInput record;
        record.ref = pix.valueAt(row, Field::Ref).toLongLong();
        record.file = pix.textAt(row, Field::Path) + pix.textAt(row, Field::Name);
        record.dateTime = pix.valueAt(row, Field::DateTime).toDateTime();
        record.name = pix.textAt(row, Field::Name);
        record.tagged = isTagged(pix, row);
        records.push_back(std::move(record));
    }
    return records;
}

void sortByDateTimeAndName(std::vector<RecordInput>& records)
{
    std::stable_sort(records.begin(), records.end(), comesBefore);
}

int TagPlan::plannedTags() const
{
    int count = 0;
    for (const PlannedGroup& group : groups)
        count += int(group.toTag.size());
    return count;
}

AppliedTags applyTagPlan(Dataset& pix, const TagPlan& plan)
{
    AppliedTags applied;
    if (plan.cancelled)
        return applied;
    FrozenControls frozen(pix);
    for (const PlannedGroup& group : plan.groups) {
        if (!locateUnchanged(pix, group.kept)) {
            ++applied.skippedGroups;
            continue;
        }
        for (const PlannedRecord& record : group.toTag) {
            if (!locateUnchanged(pix, record)) {
                ++applied.skippedRecords;
                continue;
            }
            storeTag(pix, TagMark);
            ++applied.tagged;
        }
    }
    return applied;
}

} // namespace fotarium
