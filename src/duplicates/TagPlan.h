// The outcome of a search for duplicates, worked out off the window's thread
// without touching the catalogue, and its application to the catalogue on the
// window's thread. Every rule errs on the side of tagging too little: a tag
// leads to deleting the file for good.
#pragma once

#include "duplicates/DuplicateReview.h"
#include "duplicates/FileIdentity.h"
#include "duplicates/RecordInputs.h"

#include <QString>

#include <span>
#include <vector>

namespace fotarium {

class Dataset;

struct PlannedRecord {
    qint64 ref = 0;
    PackedIdentity seen; // the file as it was read, its device in the plan's devices
    QString path;        // Path and Name when the search ran, for the review
    QString name;
};

// How close a group of "Similar ?" came to the bounds: the most fingerprint
// bits apart between its kept picture and another, and the closer look's
// worst tile as a share of its bounds, 255 at a bound.
struct GroupLook {
    int bitsApart = -1;
    int worstTile = -1;
};

// The groups lie side by side in one list, since a plan may hold hundreds of
// thousands of them: each its kept record, then those to tag.
struct TagPlan {
    SearchKind search = SearchKind::SameContent;
    std::vector<PlannedRecord> records;
    std::vector<int> groupStart;      // where each group's kept record lies in records
    // For the review, per group: the records it holds that the search leaves
    // as they are (tagged already, below a reference folder, naming a file
    // that another record names), group g's from leftAloneStart[g] up to the
    // next group's start; and for "Similar ?" how close the group came.
    std::vector<PlannedRecord> leftAlone;
    std::vector<int> leftAloneStart;
    std::vector<GroupLook> looks;
    // For the review only, the groups with nothing left to tag (tagged whole
    // already, or whose other records are all left alone): each its kept
    // record, then the rest, group g's from untouchedStart[g] up to the next
    // group's start, and how close it came.
    std::vector<PlannedRecord> untouched;
    std::vector<int> untouchedStart;
    std::vector<GroupLook> untouchedLooks;
    std::vector<quint64> devices;
    int groupsFound = 0;              // including those already tagged whole
    int sharedFileRecords = 0;        // records naming a file that another record names too
    int unreadableFiles = 0;
    bool cancelled = false;
    QString cacheProblem;             // why the cache was not used, once; empty when it was

    // Only groups with something to tag.
    std::size_t groupCount() const { return groupStart.size(); }
    const PlannedRecord& kept(std::size_t group) const { return records[std::size_t(groupStart[group])]; }
    std::span<const PlannedRecord> toTag(std::size_t group) const;
    std::span<const PlannedRecord> leftAloneIn(std::size_t group) const;
    std::size_t untouchedCount() const { return untouchedStart.size(); }
    // The kept record first.
    std::span<const PlannedRecord> untouchedGroup(std::size_t group) const;
    int plannedTags() const { return int(records.size() - groupStart.size()); }
    void clearGroups();
};

struct AppliedTags {
    int tagged = 0;
    int skippedRecords = 0; // gone, tagged already, or whose file changed meanwhile
    int skippedGroups = 0;  // whose kept record is gone, tagged, or whose file changed
};

// Tags the planned records through the dataset, by Ref, all in one
// transaction: when one cannot be stored, none is, the list is read again
// and the error is thrown. A group is skipped whole when its kept record is gone, tagged or its
// file changed since it was read; a record is skipped when it is gone,
// already tagged, or its file changed. A cancelled plan applies nothing.
AppliedTags applyTagPlan(Dataset& pix, const TagPlan& plan);

} // namespace fotarium
