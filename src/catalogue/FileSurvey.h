// The first step of every search for duplicates: which file each record
// names, found by its device and inode, so that records naming one file (a
// record added twice, a folder reached through a link or a bind mount) are
// known before anything is read.
#pragma once

#include "catalogue/FileIdentity.h"
#include "catalogue/FingerprintCache.h"
#include "catalogue/TagPlan.h"

#include <atomic>
#include <vector>

namespace fotarium {

struct SurveyedFile {
    FileIdentity identity;
    QString path;
    std::vector<int> records; // indices into FileSurvey::records, in their order
    bool shared() const { return records.size() > 1; }
};

struct FileSurvey {
    std::vector<RecordInput> records; // in "DateTime, Name" order
    std::vector<int> fileOfRecord;    // index into files, -1 when the file cannot be reached
    std::vector<SurveyedFile> files;  // in the order of their first record
    int sharedFileRecords = 0;
    int unreadableFiles = 0;          // distinct names of files that cannot be reached
};

// Looks up every record's file (on the worker threads); stops early, with a
// partial survey, when cancelled is set.
FileSurvey surveyFiles(std::vector<RecordInput> records, const std::atomic<bool>& cancelled);

} // namespace fotarium

namespace fotarium {

// The records of a file that a search may tag: none when the file is named
// by more than one record (deleting one would take the other's file), and
// never one already tagged.
std::vector<int> taggableRecords(const FileSurvey& survey, int file);

PlannedRecord plannedRecord(const FileSurvey& survey, int record);

class FingerprintCache;

// What a search holds while it runs: the survey, what is known of each
// surveyed file (from the cache, or read), which files failed, and its plan.
struct SearchState {
    FileSurvey survey;
    std::vector<FileFacts> facts;
    std::vector<char> failed;
    TagPlan plan;
};

// Surveys the records' files and takes what the cache knows of them.
SearchState beginSearch(std::vector<RecordInput> records, FingerprintCache& cache,
                        const std::atomic<bool>& cancelled);
// Saves the cache, counts the unreadable files, and empties a cancelled plan.
TagPlan finishSearch(SearchState& state, FingerprintCache& cache, const std::atomic<bool>& cancelled);

} // namespace fotarium
