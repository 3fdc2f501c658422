#include "duplicates/SimilarPictures.h"

#include "core/Error.h"
#include "core/ParallelWork.h"
#include "core/ReleaseMemory.h"
#include "duplicates/FileSurvey.h"
#include "duplicates/FingerprintCache.h"
#include "duplicates/FingerprintGroups.h"
#include "picture/PictureLook.h"

#include <algorithm>
#include <map>
#include <numeric>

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
            EighthPicture picture = reader.read(path, progress.cancelled);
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
                // or changed file is simply looked at again next time, and so
                // is one whose reading a cancel cut short.
                if (!cancelled() && survey.unchanged(int(file), identifyFile(survey.path(int(file)))))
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

    // The readable pictures' files in the order of priority: the most pixels
    // first, ties in the order of the files, which is that of their first
    // records; what is known of each picture is let go, its fingerprint last.
    std::vector<int> filesByPriority(std::vector<quint64>& ordered)
    {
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
        ordered.reserve(order.size());
        for (int file : order)
            ordered.push_back(prints[std::size_t(file)]);
        releaseMemory(prints);
        return order;
    }

    // The near pairs (places in order) that the closer look confirms. The
    // pictures are looked at a cluster of near ones at a time, each read
    // once, so that only the clusters being worked on are held at once.
    std::vector<std::pair<int, int>> confirmedPairs(const std::vector<int>& order,
                                                    const std::vector<std::pair<int, int>>& pairs)
    {
        std::vector<int> parent(order.size());
        std::iota(parent.begin(), parent.end(), 0);
        auto root = [&](int place) {
            while (parent[std::size_t(place)] != place)
                place = parent[std::size_t(place)] = parent[std::size_t(parent[std::size_t(place)])];
            return place;
        };
        for (const auto& [a, b] : pairs)
            parent[std::size_t(std::max(root(a), root(b)))] = std::min(root(a), root(b));
        // The pairs of each cluster side by side, clusters in the order of their first places.
        std::vector<int> byCluster(pairs.size());
        std::iota(byCluster.begin(), byCluster.end(), 0);
        std::sort(byCluster.begin(), byCluster.end(), [&](int x, int y) {
            return std::pair(root(pairs[std::size_t(x)].first), x) < std::pair(root(pairs[std::size_t(y)].first), y);
        });
        FlatLists clusters;
        for (std::size_t at = 0; at < byCluster.size();) {
            std::size_t end = at + 1;
            const int cluster = root(pairs[std::size_t(byCluster[at])].first);
            while (end < byCluster.size() && root(pairs[std::size_t(byCluster[end])].first) == cluster)
                ++end;
            clusters.add(std::span<const int>(byCluster).subspan(at, end - at));
            at = end;
        }
        std::vector<char> confirmed(pairs.size(), 0);
        forEachInParallel(qint64(clusters.count()), progress.cancelled, [&](qint64 index) {
            const std::span<const int> clusterPairs = clusters.list(std::size_t(index));
            std::map<int, std::optional<PictureLook>> looks;
            for (int pair : clusterPairs) {
                for (int place : {pairs[std::size_t(pair)].first, pairs[std::size_t(pair)].second})
                    looks.emplace(place, std::nullopt);
            }
            progress.total += qint64(looks.size());
            for (auto& [place, look] : looks) {
                if (cancelled())
                    return;
                if (const std::optional<EighthPicture> picture = readUnchanged(order[std::size_t(place)]))
                    look = lookOf(*picture);
                ++progress.done;
            }
            for (int pair : clusterPairs) {
                const std::optional<PictureLook>& a = looks[pairs[std::size_t(pair)].first];
                const std::optional<PictureLook>& b = looks[pairs[std::size_t(pair)].second];
                confirmed[std::size_t(pair)] = a && b && looksAlike(*a, *b);
            }
        });
        std::vector<std::pair<int, int>> result;
        for (std::size_t pair = 0; pair < pairs.size(); ++pair) {
            if (confirmed[pair])
                result.push_back(pairs[pair]);
        }
        return result;
    }

    // Groups of files from the pairs the closer look confirmed, each its
    // kept file first.
    FlatLists groupsOfFiles()
    {
        std::vector<quint64> ordered;
        const std::vector<int> order = filesByPriority(ordered);
        const std::vector<std::pair<int, int>> pairs = nearPairs(ordered, SimilarThreshold, progress.cancelled);
        releaseMemory(ordered);
        if (cancelled())
            return {};
        FlatLists groups = groupConfirmedPairs(order.size(), confirmedPairs(order, pairs));
        for (int& member : groups.members)
            member = order[std::size_t(member)];
        return groups;
    }

    void planTags(const FlatLists& groups)
    {
        if (cancelled())
            return;
        // Every confirmed file is named by one record that may be tagged, at most.
        plan.records.reserve(groups.members.size());
        plan.groupStart.reserve(groups.count());
        for (std::size_t group = 0; group < groups.count(); ++group) {
            const std::span<const int> files = groups.list(group);
            const std::vector<int> records = survey.recordsOf(files.front());
            const auto kept = std::find_if(records.begin(), records.end(),
                                           [&](int record) { return !survey.records.tagged(std::size_t(record)); });
            if (kept == records.end()) {
                ++plan.groupsFound; // tagged already: no new tag
                continue;
            }
            if (planGroup(plan, survey, *kept, files.subspan(1)))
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
