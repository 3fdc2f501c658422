#include "catalogue/FileSurvey.h"

#include "catalogue/FingerprintCache.h"
#include "core/ParallelWork.h"

#include <QSet>

#include <algorithm>

namespace fotarium {

namespace {

// Records are looked up this many at a time, so that only their results are
// held at once, never a full result for every record.
constexpr std::size_t SurveyChunk = std::size_t(1) << 14;

// Numbers files by device and inode in the order they are met: a table of
// file numbers, open addressing, at most half full; it grows with the files,
// not with the records, which may name the same files many times.
class FileNumbers {
public:
    explicit FileNumbers(std::vector<FileIdentity>& files) : slots_(1024, -1), files_(files) {}

    int numberOf(const FileIdentity& identity)
    {
        int& slot = slots_[slotOf(identity)];
        if (slot >= 0)
            return slot;
        const int number = int(files_.size());
        slot = number;
        files_.push_back(identity);
        if (2 * files_.size() > slots_.size())
            grow();
        return number;
    }

private:
    // The slot holding the file, or the empty slot where it goes.
    std::size_t slotOf(const FileIdentity& identity) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hashOf(identity) & mask;; slot = (slot + 1) & mask) {
            const int number = slots_[slot];
            if (number < 0 || files_[std::size_t(number)].sameFile(identity))
                return slot;
        }
    }

    void grow()
    {
        slots_.assign(2 * slots_.size(), -1);
        for (std::size_t number = 0; number < files_.size(); ++number)
            slots_[slotOf(files_[number])] = int(number);
    }

    static std::size_t hashOf(const FileIdentity& identity)
    {
        const quint64 mixed = (identity.inode ^ (identity.device << 32 | identity.device >> 32)) * 0x9E3779B97F4A7C15ull;
        return std::size_t(mixed >> 20);
    }

    std::vector<int> slots_;
    std::vector<FileIdentity>& files_;
};

} // namespace

FileSurvey surveyFiles(RecordInputs records, const std::atomic<bool>& cancelled)
{
    FileSurvey survey;
    records.sortByDateTimeAndName();
    survey.records = std::move(records);
    const std::size_t count = survey.records.size();
    survey.fileOfRecord.assign(count, -1);
    // As many as the records at most; the pages never reached cost nothing.
    survey.files.reserve(count);
    QSet<QString> unreachable;
    {
        FileNumbers numbers(survey.files);
        std::vector<std::optional<FileIdentity>> found(std::min(count, SurveyChunk));
        // Met in the order of the records, so files are numbered in the order
        // of their first records.
        for (std::size_t first = 0; first < count && !cancelled; first += SurveyChunk) {
            const std::size_t chunk = std::min(SurveyChunk, count - first);
            forEachInParallel(qint64(chunk), cancelled, [&](qint64 index) {
                found[std::size_t(index)] = identifyFile(survey.records.file(first + std::size_t(index)));
            });
            if (cancelled)
                break;
            for (std::size_t index = 0; index < chunk; ++index) {
                if (found[index])
                    survey.fileOfRecord[first + index] = numbers.numberOf(*found[index]);
                else
                    unreachable.insert(survey.records.file(first + index));
            }
        }
    }
    const std::size_t files = survey.files.size();
    survey.recordStart.assign(files + 1, 0);
    for (int file : survey.fileOfRecord) {
        if (file >= 0)
            ++survey.recordStart[std::size_t(file) + 1];
    }
    for (std::size_t file = 0; file < files; ++file) {
        const int ofFile = survey.recordStart[file + 1];
        if (ofFile > 1)
            survey.sharedFileRecords += ofFile;
        survey.recordStart[file + 1] += survey.recordStart[file];
    }
    survey.recordsByFile.resize(std::size_t(survey.recordStart[files]));
    std::vector<int> next(survey.recordStart.begin(), survey.recordStart.end() - 1);
    for (std::size_t record = 0; record < count; ++record) {
        const int file = survey.fileOfRecord[record];
        if (file >= 0)
            survey.recordsByFile[std::size_t(next[std::size_t(file)]++)] = int(record);
    }
    survey.unreadableFiles = int(unreachable.size());
    return survey;
}

std::vector<int> taggableRecords(const FileSurvey& survey, int file)
{
    if (survey.shared(file))
        return {};
    std::vector<int> records;
    for (int record : survey.recordsOf(file)) {
        if (!survey.records.tagged(std::size_t(record)))
            records.push_back(record);
    }
    return records;
}

PlannedRecord plannedRecord(const FileSurvey& survey, int record)
{
    const int file = survey.fileOfRecord[std::size_t(record)];
    return {survey.records.ref(std::size_t(record)), survey.files[std::size_t(file)]};
}

SearchState beginSearch(RecordInputs records, const std::atomic<bool>& cancelled)
{
    SearchState state{surveyFiles(std::move(records), cancelled), {}, {}};
    state.plan.sharedFileRecords = state.survey.sharedFileRecords;
    state.failed.assign(state.survey.files.size(), 0);
    return state;
}

TagPlan finishSearch(SearchState& state, const FingerprintCache& cache, const std::atomic<bool>& cancelled)
{
    state.plan.cacheProblem = cache.problem();
    state.plan.unreadableFiles = state.survey.unreadableFiles
                               + int(std::count(state.failed.begin(), state.failed.end(), 1));
    if (cancelled) {
        state.plan.groups.clear();
        state.plan.cancelled = true;
    }
    return std::move(state.plan);
}

} // namespace fotarium
