#include "duplicates/SimilarPictures.h"

#include "catalogue/FileSurvey.h"
#include "catalogue/FingerprintCache.h"
#include "catalogue/FingerprintGroups.h"
#include "core/Error.h"
#include "core/ParallelWork.h"

#include <algorithm>

namespace fotarium {

namespace {

// What is known of a file as a picture.
enum Known : quint8 { PictureKnown = 1, Unreadable = 2, Learnt = 4 };

struct SimilarSearch : SearchState {
    const PictureReader& reader;
    FingerprintCache& cache;
    WorkProgress& progress;
    // Of each surveyed file, kept apart so that each goes when no longer needed.
    std::vector<quint64> prints;
    std::vector<int> widths; // full size, upright
    std::vector<int> heights;
    std::vector<quint8> known;

    SimilarSearch(SearchState state, const PictureReader& pictureReader, FingerprintCache& fingerprintCache,
                  WorkProgress& workProgress)
        : SearchState(std::move(state)), reader(pictureReader), cache(fingerprintCache), progress(workProgress)
    {
    }

    bool cancelled() const { return progress.cancelled.load(); }

    // A picture read while the file stayed as surveyed; nothing otherwise.
    std::optional<EighthPicture> readUnchanged(int file) const
    {
        const QString path = survey.path(file);
        try {
            EighthPicture picture = reader.read(path);
            if (identifyFile(path) == survey.identity(file))
                return picture;
        } catch (const Error&) {
        }
        return std::nullopt;
    }

    void learn(std::size_t file, const PictureFacts& picture)
    {
        prints[file] = picture.fingerprint;
        widths[file] = picture.width;
        heights[file] = picture.height;
    }

    void fingerprintAll()
    {
        const std::size_t files = survey.fileCount();
        prints.resize(files);
        widths.resize(files);
        heights.resize(files);
        known.assign(files, 0);
        cache.find(files, [&](std::size_t file) { return survey.identity(int(file)); },
                   [&](std::size_t file, const FileFacts& facts) {
                       if (facts.picture) {
                           learn(file, *facts.picture);
                           known[file] |= PictureKnown;
                       }
                       if (facts.unreadablePicture)
                           known[file] |= Unreadable;
                   });
        std::vector<int> toRead;
        toRead.reserve(files); // the pages never reached cost nothing
        for (std::size_t file = 0; file < files; ++file) {
            if (known[file] & Unreadable)
                failed[file] = 1;
            else if (!(known[file] & PictureKnown))
                toRead.push_back(int(file));
        }
        progress.total += qint64(toRead.size());
        forEachInParallel(qint64(toRead.size()), progress.cancelled, [&](qint64 index) {
            const std::size_t file = std::size_t(toRead[std::size_t(index)]);
            if (const std::optional<EighthPicture> picture = readUnchanged(int(file))) {
                learn(file, PictureFacts{perceptualHash(picture->image), picture->fullSize.width(),
                                         picture->fullSize.height()});
                known[file] |= PictureKnown | Learnt;
            } else {
                failed[file] = 1;
                // Remembered only while the file is as surveyed: a vanished
                // or changed file is simply looked at again next time.
                if (identifyFile(survey.path(int(file))) == survey.identity(int(file)))
                    known[file] |= Unreadable | Learnt;
            }
            ++progress.done;
        });
    }

    void saveLearnt()
    {
        std::vector<int> learnt;
        for (std::size_t file = 0; file < known.size(); ++file) {
            if (known[file] & Learnt)
                learnt.push_back(int(file));
        }
        cache.save(FactKind::Picture, learnt.size(), [&](std::size_t index) {
            const std::size_t file = std::size_t(learnt[index]);
            FileFacts facts{survey.identity(int(file)), {}, {}, {}, (known[file] & Unreadable) != 0};
            if (known[file] & PictureKnown)
                facts.picture = PictureFacts{prints[file], widths[file], heights[file]};
            return facts;
        });
    }

    // Groups of files, each its kept file and the others; what is known of
    // each picture is let go once its fingerprint is taken.
    std::vector<FingerprintGroup> groupsOfFiles()
    {
        std::vector<int> readable;
        readable.reserve(std::size_t(std::count_if(known.begin(), known.end(), [](quint8 facts) { return facts & PictureKnown; })));
        for (std::size_t file = 0; file < known.size(); ++file) {
            if ((known[file] & PictureKnown) && !failed[file])
                readable.push_back(int(file));
        }
        auto pixels = [&](int i) {
            const std::size_t file = std::size_t(readable[std::size_t(i)]);
            return qint64(widths[file]) * heights[file];
        };
        // Files stand in the order of their first records, so ties keep it.
        std::vector<int> priority(readable.size());
        for (std::size_t i = 0; i < priority.size(); ++i)
            priority[i] = int(i);
        std::stable_sort(priority.begin(), priority.end(), [&](int a, int b) { return pixels(a) > pixels(b); });
        widths = {};
        heights = {};
        known = {};
        // The readable files' fingerprints, moved down in place: each one's
        // place in readable is never after its file's.
        for (std::size_t i = 0; i < readable.size(); ++i)
            prints[i] = prints[std::size_t(readable[i])];
        prints.resize(readable.size());
        std::vector<FingerprintGroup> groups = groupFingerprints(prints, priority, SimilarThreshold, progress.cancelled);
        prints = {};
        // From places in readable to files, in place.
        for (FingerprintGroup& group : groups) {
            group.kept = readable[std::size_t(group.kept)];
            for (int& other : group.others)
                other = readable[std::size_t(other)];
        }
        return groups;
    }

    void planTags(std::vector<FingerprintGroup> groups)
    {
        struct Candidate {
            int keptRecord = -1;
            int keptFile = -1;
            std::vector<int> others; // files with records that may be tagged
            std::vector<char> confirmed;
        };
        std::vector<Candidate> candidates;
        candidates.reserve(groups.size()); // made once, never grown by copying
        for (auto& [keptFile, others] : groups) {
            const std::vector<int> keptRecords = survey.recordsOf(keptFile);
            const auto kept = std::find_if(keptRecords.begin(), keptRecords.end(),
                                           [&](int record) { return !survey.records.tagged(std::size_t(record)); });
            if (kept == keptRecords.end()) {
                ++plan.groupsFound; // tagged already: no new tag
                continue;
            }
            // The group's own list becomes the candidate's, with no copy.
            std::erase_if(others, [&](int other) { return taggableRecords(survey, other).empty(); });
            Candidate candidate{*kept, keptFile, std::move(others), {}};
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
        // The list at its full length at once: every other file is named by
        // one record, or by none that may be tagged.
        std::size_t most = 0;
        for (const Candidate& candidate : candidates)
            most += candidate.others.size() + 1;
        plan.records.reserve(most);
        plan.groupStart.reserve(candidates.size());
        std::vector<int> alike;
        for (const Candidate& candidate : candidates) {
            alike.clear();
            for (std::size_t i = 0; i < candidate.others.size(); ++i) {
                if (candidate.confirmed[i])
                    alike.push_back(candidate.others[i]);
            }
            if (planGroup(plan, survey, candidate.keptRecord, alike))
                ++plan.groupsFound;
        }
    }
};

} // namespace

TagPlan planSimilar(RecordInputs records, const PictureReader& reader, FingerprintCache& cache, WorkProgress& progress)
{
    SimilarSearch search(beginSearch(std::move(records), progress.cancelled), reader, cache, progress);
    if (!search.cancelled()) {
        search.fingerprintAll();
        search.saveLearnt();
        if (!search.cancelled())
            search.planTags(search.groupsOfFiles());
    }
    return finishSearch(search, cache, progress.cancelled);
}

} // namespace fotarium
