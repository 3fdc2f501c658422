#include "duplicates/SimilarPictures.h"

#include "catalogue/FileSurvey.h"
#include "catalogue/FingerprintCache.h"
#include "catalogue/FingerprintGroups.h"
#include "core/Error.h"
#include "core/ParallelWork.h"

#include <algorithm>

namespace fotarium {

namespace {

struct SimilarSearch : SearchState {
    const PictureReader& reader;
    FingerprintCache& cache;
    WorkProgress& progress;

    SimilarSearch(SearchState state, const PictureReader& pictureReader, FingerprintCache& fingerprintCache,
                  WorkProgress& workProgress)
        : SearchState(std::move(state)), reader(pictureReader), cache(fingerprintCache), progress(workProgress)
    {
    }

    bool cancelled() const { return progress.cancelled.load(); }

    // A picture read while the file stayed as surveyed; nothing otherwise.
    std::optional<EighthPicture> readUnchanged(int file) const
    {
        const SurveyedFile& surveyed = survey.files[std::size_t(file)];
        try {
            EighthPicture picture = reader.read(surveyed.path);
            if (identifyFile(surveyed.path) == surveyed.identity)
                return picture;
        } catch (const Error&) {
        }
        return std::nullopt;
    }

    void fingerprintAll()
    {
        std::vector<int> toRead;
        for (std::size_t file = 0; file < facts.size(); ++file) {
            if (facts[file].unreadablePicture)
                failed[file] = 1;
            else if (!facts[file].picture)
                toRead.push_back(int(file));
        }
        progress.total += qint64(toRead.size());
        forEachInParallel(qint64(toRead.size()), progress.cancelled, [&](qint64 index) {
            const int file = toRead[std::size_t(index)];
            FileFacts& fileFacts = facts[std::size_t(file)];
            if (const std::optional<EighthPicture> picture = readUnchanged(file)) {
                fileFacts.picture = PictureFacts{perceptualHash(picture->image), picture->fullSize.width(),
                                                 picture->fullSize.height()};
            } else {
                failed[std::size_t(file)] = 1;
                // Remembered only while the file is as surveyed: a vanished
                // or changed file is simply looked at again next time.
                fileFacts.unreadablePicture = identifyFile(survey.files[std::size_t(file)].path) == fileFacts.identity;
            }
            ++progress.done;
        });
        for (int file : toRead) {
            if (facts[std::size_t(file)].picture || facts[std::size_t(file)].unreadablePicture)
                cache.remember(facts[std::size_t(file)]);
        }
    }

    std::vector<std::pair<int, std::vector<int>>> groupsOfFiles()
    {
        std::vector<int> readable;
        for (std::size_t file = 0; file < facts.size(); ++file) {
            if (facts[file].picture && !failed[file])
                readable.push_back(int(file));
        }
        std::vector<quint64> prints;
        prints.reserve(readable.size());
        for (int file : readable)
            prints.push_back(facts[std::size_t(file)].picture->fingerprint);
        auto pixels = [&](int i) {
            const PictureFacts& picture = *facts[std::size_t(readable[std::size_t(i)])].picture;
            return qint64(picture.width) * picture.height;
        };
        // Files stand in the order of their first records, so ties keep it.
        std::vector<int> priority(readable.size());
        for (std::size_t i = 0; i < priority.size(); ++i)
            priority[i] = int(i);
        std::stable_sort(priority.begin(), priority.end(), [&](int a, int b) { return pixels(a) > pixels(b); });
        std::vector<std::pair<int, std::vector<int>>> groups;
        for (const FingerprintGroup& group : groupFingerprints(prints, priority, SimilarThreshold, progress.cancelled)) {
            std::vector<int> others;
            for (int other : group.others)
                others.push_back(readable[std::size_t(other)]);
            groups.emplace_back(readable[std::size_t(group.kept)], std::move(others));
        }
        return groups;
    }

    void planTags(const std::vector<std::pair<int, std::vector<int>>>& groups)
    {
        struct Candidate {
            int keptRecord = -1;
            int keptFile = -1;
            std::vector<int> others; // files with records that may be tagged
            std::vector<char> confirmed;
        };
        std::vector<Candidate> candidates;
        for (const auto& [keptFile, others] : groups) {
            const std::vector<int>& keptRecords = survey.files[std::size_t(keptFile)].records;
            const auto kept = std::find_if(keptRecords.begin(), keptRecords.end(),
                                           [&](int record) { return !survey.records[std::size_t(record)].tagged; });
            if (kept == keptRecords.end()) {
                ++plan.groupsFound; // tagged already: no new tag
                continue;
            }
            Candidate candidate{*kept, keptFile, {}, {}};
            for (int other : others) {
                if (!taggableRecords(survey, other).empty())
                    candidate.others.push_back(other);
            }
            candidate.confirmed.assign(candidate.others.size(), 0);
            if (!candidate.others.empty())
                candidates.push_back(std::move(candidate));
        }
        for (const Candidate& candidate : candidates)
            progress.total += qint64(candidate.others.size()) + 1;
        forEachInParallel(qint64(candidates.size()), progress.cancelled, [&](qint64 index) {
            Candidate& candidate = candidates[std::size_t(index)];
            const std::optional<EighthPicture> kept = readUnchanged(candidate.keptFile);
            ++progress.done;
            for (std::size_t i = 0; kept && i < candidate.others.size(); ++i) {
                const std::optional<EighthPicture> other = readUnchanged(candidate.others[i]);
                candidate.confirmed[i] = other && looksAlike(*kept, *other);
                ++progress.done;
            }
        });
        if (cancelled())
            return;
        for (const Candidate& candidate : candidates) {
            PlannedGroup group{plannedRecord(survey, candidate.keptRecord), {}};
            for (std::size_t i = 0; i < candidate.others.size(); ++i) {
                if (!candidate.confirmed[i])
                    continue;
                for (int record : taggableRecords(survey, candidate.others[i]))
                    group.toTag.push_back(plannedRecord(survey, record));
            }
            if (!group.toTag.empty()) {
                ++plan.groupsFound;
                plan.groups.push_back(std::move(group));
            }
        }
    }
};

} // namespace

TagPlan planSimilar(std::vector<RecordInput> records, const PictureReader& reader, FingerprintCache& cache,
                    WorkProgress& progress)
{
    SimilarSearch search(beginSearch(std::move(records), cache, progress.cancelled), reader, cache, progress);
    if (!search.cancelled()) {
        search.fingerprintAll();
        if (!search.cancelled())
            search.planTags(search.groupsOfFiles());
    }
    return finishSearch(search, cache, progress.cancelled);
}

} // namespace fotarium
