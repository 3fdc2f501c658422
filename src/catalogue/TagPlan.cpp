/*
 * Carries out a tag plan that was made earlier, so each record is located and checked again just
 * before its tag is stored. What no longer fits is counted and skipped.
 */
#include "catalogue/TagPlan.h"

#include "catalogue/Dataset.h"
#include "catalogue/RecordWalk.h"

#include <algorithm>

namespace fotarium {

namespace {

// Makes the record current; false when it is gone, tagged, or its file is no
// longer the file that was read.
bool locateUnchanged(Dataset& pix, const PlannedRecord& record)
{
    // Locate comes first because the tag check and recordFile look at the current record.
    if (!pix.Locate(record.ref) || isTagged(pix, pix.currentRow()))
        return false;
    const std::optional<FileIdentity> now = identifyFile(recordFile(pix));
    return now && *now == record.seen;
}

} // namespace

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
        // If the kept record is gone, tagged or changed, tagging the others could leave no
        // untagged copy, so the whole group is skipped; its records do not count in
        // skippedRecords.
        if (!locateUnchanged(pix, group.kept)) {
            ++applied.skippedGroups;
            continue;
        }
        for (const PlannedRecord& record : group.toTag) {
            if (!locateUnchanged(pix, record)) {
                ++applied.skippedRecords;
                continue;
            }
            // Tags the record that locateUnchanged has just made current.
            storeTag(pix, TagMark);
            ++applied.tagged;
        }
    }
    return applied;
}

} // namespace fotarium
