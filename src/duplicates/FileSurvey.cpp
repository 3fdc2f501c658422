#include "duplicates/FileSurvey.h"

#include "core/ParallelWork.h"
#include "core/ReleaseMemory.h"
#include "duplicates/FingerprintCache.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <numeric>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    explicit FileNumbers(std::vector<PackedIdentity>& files) : slots_(1024, -1), files_(files) {}

    // The file's number, and whether it is met for the first time.
    std::pair<int, bool> numberOf(const PackedIdentity& file)
    {
        int& slot = slots_[slotOf(file)];
        if (slot >= 0)
            return {slot, false};
        const int number = int(files_.size());
        slot = number;
        files_.push_back(file);
        if (2 * files_.size() > slots_.size())
            grow();
        return {number, true};
    }

private:
    // The slot holding the file, or the empty slot where it goes.
    std::size_t slotOf(const PackedIdentity& file) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hashOf(file) & mask;; slot = (slot + 1) & mask) {
            const int number = slots_[slot];
            if (number < 0)
                return slot;
            const PackedIdentity& known = files_[std::size_t(number)];
            if (known.inode == file.inode && known.device() == file.device())
                return slot;
        }
    }

    void grow()
    {
        const std::size_t size = 2 * slots_.size();
        releaseMemory(slots_); // the old table goes before the new one is made
        slots_.assign(size, -1);
        for (std::size_t number = 0; number < files_.size(); ++number)
            slots_[slotOf(files_[number])] = int(number);
    }

    static std::size_t hashOf(const PackedIdentity& file)
    {
        const quint64 mixed = (file.inode ^ (quint64(file.device()) << 40)) * 0x9E3779B97F4A7C15ull;
        return std::size_t(mixed >> 20);
    }

    std::vector<int> slots_;
    std::vector<PackedIdentity>& files_;
};

// The identity packed, its device numbered in devices; nothing when the file
// lies beyond what the packing holds.
std::optional<PackedIdentity> packed(const FileIdentity& identity, std::vector<quint64>& devices)
{
    constexpr quint64 Devices = quint64(1) << PackedIdentity::DeviceBits;
    auto device = std::find(devices.begin(), devices.end(), identity.device);
    if (device == devices.end()) {
        if (devices.size() == Devices)
            return std::nullopt;
        device = devices.insert(devices.end(), identity.device);
    }
    if (quint64(identity.size) >= (quint64(1) << (64 - PackedIdentity::DeviceBits)))
        return std::nullopt;
    return PackedIdentity{identity.inode, timesDigest(identity.modifiedNs, identity.changedNs),
                          quint64(identity.size) << PackedIdentity::DeviceBits | quint64(device - devices.begin())};
}

// Looks up the files of a run of records a folder at a time: each folder is
// opened once and its files looked up by name in it, as stat would by their
// whole paths (links followed), without walking every path from the root.
void identifyByFolder(const RecordInputs& records, std::size_t first, std::size_t count,
                      std::vector<std::optional<FileIdentity>>& found, const std::atomic<bool>& cancelled)
{
    std::vector<QByteArray> paths(count);
    std::vector<qsizetype> slash(count);
    for (std::size_t index = 0; index < count; ++index) {
        paths[index] = QFile::encodeName(records.file(first + index));
        slash[index] = paths[index].lastIndexOf('/');
    }
    auto folderOf = [&](std::size_t index) { return QByteArrayView(paths[index]).first(std::max<qsizetype>(slash[index], 0)); };
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return folderOf(a) < folderOf(b); });
    std::vector<std::size_t> runStarts;
    for (std::size_t at = 0; at < count; ++at) {
        if (at == 0 || folderOf(order[at]) != folderOf(order[at - 1]))
            runStarts.push_back(at);
    }
    runStarts.push_back(count);
    forEachInParallel(qint64(runStarts.size() - 1), cancelled, [&](qint64 run) {
        const std::size_t begin = runStarts[std::size_t(run)];
        const std::size_t end = runStarts[std::size_t(run) + 1];
        const std::size_t some = order[begin];
        const int folder = slash[some] > 0 ? ::open(folderOf(some).toByteArray().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
        for (std::size_t at = begin; at < end; ++at) {
            const std::size_t index = order[at];
            if (folder < 0) {
                found[index] = identifyFile(records.file(first + index));
                continue;
            }
            struct stat info {};
            found[index] = ::fstatat(folder, paths[index].constData() + slash[index] + 1, &info, 0) == 0 && S_ISREG(info.st_mode)
                               ? std::optional(identityOf(info))
                               : std::nullopt;
        }
        if (folder >= 0)
            ::close(folder);
    });
}

} // namespace

std::optional<FileIdentity> FileSurvey::identityNow(int file) const
{
    std::optional<FileIdentity> now = identifyFile(path(file));
    if (!unchanged(file, now))
        return std::nullopt;
    return now;
}

std::vector<int> FileSurvey::recordsOf(int file) const
{
    const auto found = std::lower_bound(sharedFiles.begin(), sharedFiles.end(), file);
    if (found == sharedFiles.end() || *found != file)
        return {firstRecordOf(file)};
    const auto shared = std::size_t(found - sharedFiles.begin());
    return {sharedRecords.begin() + sharedStart[shared], sharedRecords.begin() + sharedStart[shared + 1]};
}

FileSurvey surveyFiles(RecordInputs records, const std::atomic<bool>& cancelled)
{
    FileSurvey survey;
    records.sortByDateTimeAndName();
    survey.records = std::move(records);
    const std::size_t count = survey.records.size();
    survey.fileOfRecord.assign(count, -1);
    // As many as the records at most; the pages never reached cost nothing.
    survey.files.reserve(count);
    survey.firstRecord.reserve(count);
    QSet<QString> unreachable;
    // Records naming a file met before: (file, record), in the order of the records.
    std::vector<std::pair<int, int>> repeats;
    {
        FileNumbers numbers(survey.files);
        std::vector<std::optional<FileIdentity>> found(std::min(count, SurveyChunk));
        // Met in the order of the records, so files are numbered in the order
        // of their first records.
        for (std::size_t first = 0; first < count && !cancelled; first += SurveyChunk) {
            const std::size_t chunk = std::min(SurveyChunk, count - first);
            identifyByFolder(survey.records, first, chunk, found, cancelled);
            if (cancelled)
                break;
            for (std::size_t index = 0; index < chunk; ++index) {
                const int record = int(first + index);
                const std::optional<PackedIdentity> file = found[index] ? packed(*found[index], survey.devices) : std::nullopt;
                if (!file) {
                    unreachable.insert(survey.records.file(std::size_t(record)));
                    continue;
                }
                const auto [number, isNew] = numbers.numberOf(*file);
                survey.fileOfRecord[std::size_t(record)] = number;
                if (isNew)
                    survey.firstRecord.push_back(record);
                else
                    repeats.emplace_back(number, record);
            }
        }
    }
    std::stable_sort(repeats.begin(), repeats.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    survey.sharedStart.push_back(0);
    for (std::size_t at = 0; at < repeats.size();) {
        const int file = repeats[at].first;
        survey.sharedFiles.push_back(file);
        survey.sharedRecords.push_back(survey.firstRecord[std::size_t(file)]);
        for (; at < repeats.size() && repeats[at].first == file; ++at)
            survey.sharedRecords.push_back(repeats[at].second);
        survey.sharedStart.push_back(int(survey.sharedRecords.size()));
    }
    survey.sharedFileRecords = int(survey.sharedRecords.size());
    if (survey.files.size() == count) {
        releaseMemory(survey.fileOfRecord);
        releaseMemory(survey.firstRecord);
    }
    survey.unreadableFiles = int(unreachable.size());
    return survey;
}

KeepFacts FileSurvey::keepFacts(int record) const
{
    KeepFacts facts;
    facts.underReference = underReference(record);
    facts.time = records.time(std::size_t(record));
    facts.name = records.name(std::size_t(record));
    facts.order = record;
    return facts;
}

std::vector<int> taggableRecords(const FileSurvey& survey, int file)
{
    if (survey.shared(file))
        return {};
    std::vector<int> records;
    for (int record : survey.recordsOf(file)) {
        if (!survey.records.tagged(std::size_t(record)) && !survey.underReference(record))
            records.push_back(record);
    }
    return records;
}

bool planGroup(TagPlan& plan, const FileSurvey& survey, int keptRecord, std::span<const int> files,
               std::span<const int> filesLeftAlone, const GroupLook& look)
{
    const auto planned = [&](int record) {
        return PlannedRecord{survey.records.ref(std::size_t(record)), survey.files[std::size_t(survey.fileOf(record))],
                             survey.records.path(std::size_t(record)), survey.records.name(std::size_t(record))};
    };
    const std::size_t start = plan.records.size();
    const std::size_t leftAloneStart = plan.leftAlone.size();
    plan.records.push_back(planned(keptRecord));
    const auto noteLeftAlone = [&](int file, const std::vector<int>& taggable) {
        for (int record : survey.recordsOf(file)) {
            if (record != keptRecord && std::find(taggable.begin(), taggable.end(), record) == taggable.end())
                plan.leftAlone.push_back(planned(record));
        }
    };
    noteLeftAlone(survey.fileOf(keptRecord), {});
    for (int file : files) {
        const std::vector<int> taggable = taggableRecords(survey, file);
        for (int record : taggable)
            plan.records.push_back(planned(record));
        noteLeftAlone(file, taggable);
    }
    for (int file : filesLeftAlone) {
        if (file != survey.fileOf(keptRecord))
            noteLeftAlone(file, {});
    }
    if (plan.records.size() == start + 1) {
        // Nothing to tag, yet the review shows the group: a second run of the
        // search, or tags set by hand, must not make its copies vanish there.
        if (plan.leftAlone.size() > leftAloneStart) {
            plan.untouchedStart.push_back(int(plan.untouched.size()));
            plan.untouched.push_back(plan.records.back());
            plan.untouched.insert(plan.untouched.end(), plan.leftAlone.begin() + qsizetype(leftAloneStart),
                                  plan.leftAlone.end());
            plan.untouchedLooks.push_back(look);
        }
        plan.records.pop_back();
        plan.leftAlone.resize(leftAloneStart);
        return false;
    }
    plan.groupStart.push_back(int(start));
    plan.leftAloneStart.push_back(int(leftAloneStart));
    return true;
}

SearchState beginSearch(RecordInputs records, const std::atomic<bool>& cancelled, const ReferenceFolders& references)
{
    SearchState state{surveyFiles(std::move(records), cancelled), {}, {}};
    state.plan.sharedFileRecords = state.survey.sharedFileRecords;
    state.plan.devices = state.survey.devices;
    state.failed.assign(state.survey.fileCount(), 0);
    if (!references.empty()) {
        const std::size_t count = state.survey.records.size();
        state.survey.referenceRecords.resize(count);
        for (std::size_t record = 0; record < count && !cancelled; ++record)
            state.survey.referenceRecords[record] = references.holdsFile(state.survey.records.file(record)) ? 1 : 0;
    }
    return state;
}

TagPlan finishSearch(SearchState& state, const FingerprintCache& cache, const std::atomic<bool>& cancelled)
{
    state.plan.cacheProblem = cache.problem();
    state.plan.unreadableFiles = state.survey.unreadableFiles
                               + int(std::count(state.failed.begin(), state.failed.end(), 1));
    if (cancelled) {
        state.plan.clearGroups();
        state.plan.cancelled = true;
    }
    return std::move(state.plan);
}

} // namespace fotarium
