#include "catalogue/FileSurvey.h"

#include "core/ParallelWork.h"

#include <QSet>

#include <algorithm>
#include <map>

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
    std::map<std::pair<quint64, quint64>, int> fileOf;
    QSet<QString> unreachable;
    for (std::size_t record = 0; record < count; ++record) {
        const std::optional<FileIdentity>& identity = identities[record];
        if (!identity) {
            unreachable.insert(survey.records[record].file);
            continue;
        }
        const auto [found, isNew] = fileOf.try_emplace({identity->device, identity->inode}, int(survey.files.size()));
        if (isNew)
            survey.files.push_back({*identity, survey.records[record].file, {}});
        survey.files[std::size_t(found->second)].records.push_back(int(record));
        survey.fileOfRecord[record] = found->second;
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

SearchState beginSearch(std::vector<RecordInput> records, const FingerprintCache& cache,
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
