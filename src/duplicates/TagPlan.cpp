#include "duplicates/TagPlan.h"

#include "catalogue/Dataset.h"
#include "catalogue/RecordWalk.h"
#include "catalogue/Transaction.h"
#include "core/Error.h"
#include "core/ParallelWork.h"
#include "core/ReleaseMemory.h"

#include <algorithm>

namespace fotarium {

namespace {

// Makes the record current; false when it is gone or tagged.
bool locateUntagged(Dataset& pix, qint64 ref)
{
    return pix.Locate(ref) && !isTagged(pix, pix.currentRow());
}

// Of each planned record, in the order of the plan's records, whether it is
// there, untagged, and its file is still the file that was read: the files
// are looked up on the workers, each at the place its record names now.
std::vector<char> stillAsRead(Dataset& pix, const TagPlan& plan)
{
    std::vector<QString> files(plan.records.size());
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (locateUntagged(pix, plan.records[index].ref))
            files[index] = recordFile(pix);
    }
    std::vector<char> asRead(files.size(), 0);
    const std::atomic<bool> never{false};
    forEachInParallel(qint64(files.size()), never, [&](qint64 index) {
        const QString& file = files[std::size_t(index)];
        asRead[std::size_t(index)] = !file.isEmpty() && plan.records[std::size_t(index)].seen.isSameAs(identifyFile(file), plan.devices);
    });
    return asRead;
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
    const std::vector<char> asRead = stillAsRead(pix, plan);
    try {
        // One commit for all: tens of thousands of commits of their own took
        // longer than the search, and a failure halfway would leave a search
        // half applied.
        Transaction transaction(pix.database());
        for (std::size_t group = 0; group < plan.groupCount(); ++group) {
            const std::size_t kept = std::size_t(plan.groupStart[group]);
            if (!asRead[kept]) {
                ++applied.skippedGroups;
                continue;
            }
            const std::span<const PlannedRecord> toTag = plan.toTag(group);
            for (std::size_t index = 0; index < toTag.size(); ++index) {
                if (!asRead[kept + 1 + index] || !locateUntagged(pix, toTag[index].ref)) {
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
