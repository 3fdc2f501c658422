// The first step of every search for duplicates: which file each record
// names, found by its device and inode, so that records naming one file (a
// record added twice, a folder reached through a link or a bind mount) are
// known before anything is read.
#pragma once

#include "duplicates/FileIdentity.h"
#include "duplicates/KeepRules.h"
#include "duplicates/TagPlan.h"

#include <algorithm>
#include <atomic>
#include <span>
#include <vector>

namespace fotarium {

struct FileSurvey {
    RecordInputs records;            // in "DateTime, Name" order
    // When every record names a file of its own, the file has the record's
    // number and these two lists stay empty: most catalogues hold each
    // picture once.
    std::vector<int> fileOfRecord;   // index into files, -1 when the file cannot be reached
    std::vector<int> firstRecord;    // of each file
    std::vector<PackedIdentity> files; // in the order of their first records
    std::vector<quint64> devices;
    // The files named by more than one record, ascending, with all their
    // records side by side, in their order: sharedFiles[k]'s are
    // sharedRecords[sharedStart[k]] up to sharedStart[k + 1]. Most files are
    // named once, and need no list of their own.
    std::vector<int> sharedFiles;
    std::vector<int> sharedStart;
    std::vector<int> sharedRecords;
    int sharedFileRecords = 0;
    int unreadableFiles = 0;         // distinct names of files that cannot be reached
    // Of each record, whether its file lies below a reference folder: never
    // tagged, kept before any other. Empty when there are no reference folders.
    std::vector<char> referenceRecords;

    std::size_t fileCount() const { return files.size(); }
    qint64 size(int file) const { return files[std::size_t(file)].size(); }
    // Whether the file found now is the file as surveyed.
    bool unchanged(int file, const std::optional<FileIdentity>& now) const
    {
        return files[std::size_t(file)].isSameAs(now, devices);
    }
    // The file's whole identity, looked up again, since the survey keeps only
    // a digest of its times; nothing when it changed since the survey.
    std::optional<FileIdentity> identityNow(int file) const;
    int fileOf(int record) const { return fileOfRecord.empty() ? record : fileOfRecord[std::size_t(record)]; }
    int firstRecordOf(int file) const { return firstRecord.empty() ? file : firstRecord[std::size_t(file)]; }
    std::vector<int> recordsOf(int file) const;
    bool shared(int file) const { return std::binary_search(sharedFiles.begin(), sharedFiles.end(), file); }
    // Where the file is read: the file its first record names.
    QString path(int file) const { return records.file(std::size_t(firstRecordOf(file))); }
    bool underReference(int record) const
    {
        return !referenceRecords.empty() && referenceRecords[std::size_t(record)] != 0;
    }
    // What the keep rules look at of a record; pixels and size are the
    // search's to fill in.
    KeepFacts keepFacts(int record) const;
};

// Looks up every record's file (on the worker threads); stops early, with a
// partial survey, when cancelled is set.
FileSurvey surveyFiles(RecordInputs records, const std::atomic<bool>& cancelled);

// The records of a file that a search may tag: none when the file is named
// by more than one record (deleting one would take the other's file), and
// never one already tagged or below a reference folder.
std::vector<int> taggableRecords(const FileSurvey& survey, int file);

// Adds a group to the plan: its kept record, then the records of the files
// given that a search may tag; the group's other records, and those of the
// files left alone, as left alone. False when there is nothing to tag: the
// group then goes, when it holds another record, to the plan's untouched
// groups for the review, with the look given.
bool planGroup(TagPlan& plan, const FileSurvey& survey, int keptRecord, std::span<const int> files,
               std::span<const int> filesLeftAlone = {}, const GroupLook& look = {});

class FingerprintCache;

// What every search holds while it runs: the survey, which files failed, and
// its plan. What is known of each file is the search's own.
struct SearchState {
    FileSurvey survey;
    std::vector<char> failed;
    TagPlan plan;
};

// Surveys the files and notes which records lie below a reference folder.
SearchState beginSearch(RecordInputs records, const std::atomic<bool>& cancelled, const ReferenceFolders& references);
// Counts the unreadable files, says why the cache was not used, and empties
// a cancelled plan.
TagPlan finishSearch(SearchState& state, const FingerprintCache& cache, const std::atomic<bool>& cancelled);

} // namespace fotarium
