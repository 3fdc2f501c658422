#include "duplicates/TagPlan.h"

#include "catalogue/Dataset.h"
#include "catalogue/RecordWalk.h"
#include "catalogue/Transaction.h"
#include "core/Error.h"
#include "core/ReleaseMemory.h"

#include <algorithm>

namespace fotarium {

namespace {

// Makes the record current; false when it is gone, tagged, or its file is no
// longer the file that was read.
bool locateUnchanged(Dataset& pix, const TagPlan& plan, const PlannedRecord& record)
{
    if (!pix.Locate(record.ref) || isTagged(pix, pix.currentRow()))
        return false;
    return record.seen.isSameAs(identifyFile(recordFile(pix)), plan.devices);
}

} // namespace

std::span<const PlannedRecord> TagPlan::toTag(std::size_t group) const
{
    const std::size_t end = group + 1 < groupStart.size() ? std::size_t(groupStart[group + 1]) : records.size();
    return std::span(records).subspan(std::size_t(groupStart[group]) + 1, end - std::size_t(groupStart[group]) - 1);
}

std::span<const PlannedRecord> TagPlan::leftAloneIn(std::size_t group) const
{
    if (group >= leftAloneStart.size())
        return {};
    const std::size_t start = std::size_t(leftAloneStart[group]);
    const std::size_t end = group + 1 < leftAloneStart.size() ? std::size_t(leftAloneStart[group + 1]) : leftAlone.size();
    return std::span(leftAlone).subspan(start, end - start);
}

std::span<const PlannedRecord> TagPlan::untouchedGroup(std::size_t group) const
{
    const std::size_t start = std::size_t(untouchedStart[group]);
    const std::size_t end = group + 1 < untouchedStart.size() ? std::size_t(untouchedStart[group + 1]) : untouched.size();
    return std::span(untouched).subspan(start, end - start);
}

void TagPlan::clearGroups()
{
    releaseMemory(records);
    releaseMemory(groupStart);
    releaseMemory(leftAlone);
    releaseMemory(leftAloneStart);
    releaseMemory(looks);
    releaseMemory(untouched);
    releaseMemory(untouchedStart);
    releaseMemory(untouchedLooks);
}

AppliedTags applyTagPlan(Dataset& pix, const TagPlan& plan)
{
    AppliedTags applied;
    if (plan.cancelled)
        return applied;
    FrozenControls frozen(pix);
    try {
        // One commit for all: tens of thousands of commits of their own took
        // longer than the search, and a failure halfway would leave a search
        // half applied.
        Transaction transaction(pix.database());
        for (std::size_t group = 0; group < plan.groupCount(); ++group) {
            if (!locateUnchanged(pix, plan, plan.kept(group))) {
                ++applied.skippedGroups;
                continue;
            }
            for (const PlannedRecord& record : plan.toTag(group)) {
                if (!locateUnchanged(pix, plan, record)) {
                    ++applied.skippedRecords;
                    continue;
                }
                storeTag(pix, TagMark);
                ++applied.tagged;
            }
        }
        transaction.commit();
    } catch (const Error&) {
        // Rolled back: the list shows again what the catalogue holds.
        pix.Refresh();
        throw;
    }
    return applied;
}

} // namespace fotarium
