// The first step of every search for duplicates: which file each record
// names, found by its device and inode, so that records naming one file (a
// record added twice, a folder reached through a link or a bind mount) are
// known before anything is read.
#pragma once

#include "catalogue/FileIdentity.h"
#include "catalogue/TagPlan.h"

#include <atomic>
#include <span>
#include <vector>

namespace fotarium {

struct FileSurvey {
    RecordInputs records;            // in "DateTime, Name" order
    std::vector<int> fileOfRecord;   // index into files, -1 when the file cannot be reached
    std::vector<FileIdentity> files; // in the order of their first records
    // The records of each file side by side, in their order: file f's are
    // recordsByFile[recordStart[f]] up to recordStart[f + 1].
    std::vector<int> recordStart;
    std::vector<int> recordsByFile;
    int sharedFileRecords = 0;
    int unreadableFiles = 0;         // distinct names of files that cannot be reached

    std::span<const int> recordsOf(int file) const
    {
        return {recordsByFile.data() + recordStart[std::size_t(file)],
                std::size_t(recordStart[std::size_t(file) + 1] - recordStart[std::size_t(file)])};
    }
    bool shared(int file) const { return recordsOf(file).size() > 1; }
    // Where the file is read: the file its first record names.
    QString path(int file) const { return records.file(std::size_t(recordsOf(file).front())); }
};

// Looks up every record's file (on the worker threads); stops early, with a
// partial survey, when cancelled is set.
FileSurvey surveyFiles(RecordInputs records, const std::atomic<bool>& cancelled);

// The records of a file that a search may tag: none when the file is named
// by more than one record (deleting one would take the other's file), and
// never one already tagged.
std::vector<int> taggableRecords(const FileSurvey& survey, int file);

PlannedRecord plannedRecord(const FileSurvey& survey, int record);

class FingerprintCache;

// What every search holds while it runs: the survey, which files failed, and
// its plan. What is known of each file is the search's own.
struct SearchState {
    FileSurvey survey;
    std::vector<char> failed;
    TagPlan plan;
};

SearchState beginSearch(RecordInputs records, const std::atomic<bool>& cancelled);
// Counts the unreadable files, says why the cache was not used, and empties
// a cancelled plan.
TagPlan finishSearch(SearchState& state, const FingerprintCache& cache, const std::atomic<bool>& cancelled);

} // namespace fotarium
