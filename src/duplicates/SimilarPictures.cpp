#include "duplicates/SimilarPictures.h"

#include "core/Error.h"
#include "core/ParallelWork.h"
#include "core/ReleaseMemory.h"
#include "duplicates/FileSurvey.h"
#include "duplicates/FingerprintCache.h"
#include "duplicates/FingerprintGroups.h"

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
            if (survey.unchanged(file, identifyFile(path)))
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
        cache.find(files, survey.devices, [&](std::size_t file) -> const PackedIdentity& { return survey.files[file]; },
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
                if (survey.unchanged(int(file), identifyFile(survey.path(int(file)))))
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
        cache.save(FactKind::Picture, learnt.size(), [&](std::size_t index) -> std::optional<FileFacts> {
            const std::size_t file = std::size_t(learnt[index]);
            const std::optional<FileIdentity> now = survey.identityNow(int(file));
            if (!now)
                return {};
            FileFacts facts{*now, {}, {}, {}, (known[file] & Unreadable) != 0};
            if (known[file] & PictureKnown)
                facts.picture = PictureFacts{prints[file], widths[file], heights[file]};
            return facts;
        });
    }

    // Groups of files, each its kept file first; what is known of each
    // picture is let go once its fingerprint is taken.
    FlatLists groupsOfFiles()
    {
        // The readable pictures' files in the order of priority: the most
        // pixels first, ties in the order of the files, which is that of
        // their first records.
        std::vector<int> order;
        order.reserve(known.size()); // the pages never reached cost nothing
        for (std::size_t file = 0; file < known.size(); ++file) {
            if ((known[file] & PictureKnown) && !failed[file])
                order.push_back(int(file));
        }
        auto pixels = [&](int file) { return qint64(widths[std::size_t(file)]) * heights[std::size_t(file)]; };
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const qint64 pa = pixels(a);
            const qint64 pb = pixels(b);
            return pa != pb ? pa > pb : a < b;
        });
        releaseMemory(widths);
        releaseMemory(heights);
        releaseMemory(known);
        std::vector<quint64> ordered;
        ordered.reserve(order.size());
        for (int file : order)
            ordered.push_back(prints[std::size_t(file)]);
        releaseMemory(prints);
        FlatLists groups = groupFingerprints(ordered, SimilarThreshold, progress.cancelled);
        for (int& member : groups.members)
            member = order[std::size_t(member)];
        return groups;
    }

    void planTags(const FlatLists& groups)
    {
        // Each group's kept record, or -1 when nothing of it is looked at;
        // and for each other member whether it is to be looked at, then
        // whether the closer look confirmed it.
        std::vector<int> keptRecords(groups.count(), -1);
        std::vector<char> alike(groups.members.size(), 0);
        for (std::size_t group = 0; group < groups.count(); ++group) {
            const std::span<const int> files = groups.list(group);
            const std::vector<int> records = survey.recordsOf(files.front());
            const auto kept = std::find_if(records.begin(), records.end(),
                                           [&](int record) { return !survey.records.tagged(std::size_t(record)); });
            if (kept == records.end()) {
                ++plan.groupsFound; // tagged already: no new tag
                continue;
            }
            qint64 toLookAt = 0;
            for (std::size_t member = 1; member < files.size(); ++member) {
                if (!taggableRecords(survey, files[member]).empty()) {
                    alike[groups.starts[group] + member] = 1;
                    ++toLookAt;
                }
            }
            if (toLookAt > 0) {
                keptRecords[group] = *kept;
                progress.total += toLookAt + 1;
            }
        }
        forEachInParallel(qint64(groups.count()), progress.cancelled, [&](qint64 index) {
            const auto group = std::size_t(index);
            if (keptRecords[group] < 0)
                return;
            const std::span<const int> files = groups.list(group);
            const std::optional<EighthPicture> kept = readUnchanged(files.front());
            ++progress.done;
            for (std::size_t member = 1; member < files.size(); ++member) {
                char& confirmed = alike[groups.starts[group] + member];
                if (!confirmed)
                    continue;
                const std::optional<EighthPicture> other = kept ? readUnchanged(files[member]) : std::nullopt;
                confirmed = other && looksAlike(*kept, *other);
                ++progress.done;
            }
        });
        if (cancelled())
            return;
        // The list at its full length at once: every confirmed file is named
        // by one record that may be tagged.
        const auto groupsToPlan =
            std::count_if(keptRecords.begin(), keptRecords.end(), [](int record) { return record >= 0; });
        plan.records.reserve(std::size_t(std::count(alike.begin(), alike.end(), 1) + groupsToPlan));
        plan.groupStart.reserve(keptRecords.size());
        std::vector<int> confirmed;
        for (std::size_t group = 0; group < groups.count(); ++group) {
            if (keptRecords[group] < 0)
                continue;
            confirmed.clear();
            const std::span<const int> files = groups.list(group);
            for (std::size_t member = 1; member < files.size(); ++member) {
                if (alike[groups.starts[group] + member])
                    confirmed.push_back(files[member]);
            }
            if (planGroup(plan, survey, keptRecords[group], confirmed))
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
