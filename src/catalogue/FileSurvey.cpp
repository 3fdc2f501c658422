#include "catalogue/FileSurvey.h"

#include "core/ParallelWork.h"

#include <QSet>

#include <algorithm>
#include <tuple>

namespace fotarium {

FileSurvey surveyFiles(std::vector<RecordInput> records, const std::atomic<bool>& cancelled)
{
    FileSurvey survey;
    sortByDateTimeAndName(records);
    survey.records = std::move(records);
    const std::size_t count = survey.records.size();
    std::vector<std::optional<FileIdentity>> identities(count);
    forEachInParallel(qint64(count), cancelled, [&](qint64 index) {
        identities[std::size_t(index)] = identifyFile(survey.records[std::size_t(index)].file);
    });

    survey.fileOfRecord.assign(count, -1);
    QSet<QString> unreachable;
    // The reachable records sorted by device and inode (and by their order
    // among equals): each run names one file, whose first record is its run's
    // first. Sorting takes less memory than a map of a million files.
    std::vector<int> byFile;
    byFile.reserve(count);
    for (std::size_t record = 0; record < count; ++record) {
        if (identities[record])
            byFile.push_back(int(record));
        else
            unreachable.insert(survey.records[record].file);
    }
    auto key = [&](int record) {
        const FileIdentity& identity = *identities[std::size_t(record)];
        return std::tuple(identity.device, identity.inode, record);
    };
    std::sort(byFile.begin(), byFile.end(), [&](int a, int b) { return key(a) < key(b); });
    std::vector<int> firstOfRun;
    for (std::size_t i = 0; i < byFile.size(); ++i) {
        if (i == 0 || !identities[std::size_t(byFile[i])]->sameFile(*identities[std::size_t(byFile[i - 1])]))
            firstOfRun.push_back(byFile[i]);
        survey.fileOfRecord[std::size_t(byFile[i])] = int(firstOfRun.size()) - 1; // the run's number, for now
    }
    // Files in the order of their first records.
    std::vector<int> fileOfRun(firstOfRun.size());
    for (std::size_t record = 0, file = 0; record < count; ++record) {
        const int run = survey.fileOfRecord[record];
        if (run >= 0 && firstOfRun[std::size_t(run)] == int(record))
            fileOfRun[std::size_t(run)] = int(file++);
    }
    survey.files.reserve(firstOfRun.size());
    for (std::size_t record = 0; record < count; ++record) {
        const int run = survey.fileOfRecord[record];
        if (run < 0)
            continue;
        const int file = fileOfRun[std::size_t(run)];
        if (file == int(survey.files.size()))
            survey.files.push_back({*identities[record], survey.records[record].file, {}});
        survey.files[std::size_t(file)].records.push_back(int(record));
        survey.fileOfRecord[record] = file;
    }
    for (const SurveyedFile& file : survey.files) {
        if (file.shared())
            survey.sharedFileRecords += int(file.records.size());
    }
    survey.unreadableFiles = int(unreachable.size());
    return survey;
}

} // namespace fotarium

namespace fotarium {

std::vector<int> taggableRecords(const FileSurvey& survey, int file)
{
    const SurveyedFile& surveyed = survey.files[std::size_t(file)];
    if (surveyed.shared())
        return {};
    std::vector<int> records;
    for (int record : surveyed.records) {
        if (!survey.records[std::size_t(record)].tagged)
            records.push_back(record);
    }
    return records;
}

PlannedRecord plannedRecord(const FileSurvey& survey, int record)
{
    const int file = survey.fileOfRecord[std::size_t(record)];
    return {survey.records[std::size_t(record)].ref, survey.files[std::size_t(file)].identity};
}

SearchState beginSearch(std::vector<RecordInput> records, FingerprintCache& cache,
                        const std::atomic<bool>& cancelled)
{
    SearchState state{surveyFiles(std::move(records), cancelled), {}, {}, {}};
    state.plan.sharedFileRecords = state.survey.sharedFileRecords;
    state.failed.assign(state.survey.files.size(), 0);
    state.facts.reserve(state.survey.files.size());
    for (const SurveyedFile& file : state.survey.files) {
        const FileFacts* cached = cache.find(file.identity);
        state.facts.push_back(cached ? *cached : FileFacts{file.identity, {}, {}, {}, false});
    }
    cache.forgetLoaded();
    return state;
}

TagPlan finishSearch(SearchState& state, FingerprintCache& cache, const std::atomic<bool>& cancelled)
{
    cache.save();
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
