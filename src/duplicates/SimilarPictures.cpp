#include "duplicates/SimilarPictures.h"

#include "core/Error.h"
#include "core/ParallelWork.h"
#include "core/ReleaseMemory.h"
#include "duplicates/FileSurvey.h"
#include "duplicates/FingerprintCache.h"
#include "duplicates/FingerprintGroups.h"
#include "picture/PictureLook.h"

#include <algorithm>
#include <bit>
#include <map>
#include <numeric>
#include <unordered_map>

namespace fotarium {

namespace {

// The worst tile's likeness as a share of the closer look's bounds, 255 at a bound.
quint8 worstTileOf(const Likeness& seen)
{
    const double share = std::max({seen.moved / MovedBound, seen.meanMoved / MeanMovedBound, seen.colour / ColourBound});
    return quint8(std::clamp(std::lround(255 * share), 0L, 255L));
}

quint64 placesKey(int a, int b)
{
    return quint64(quint32(std::min(a, b))) << 32 | quint32(std::max(a, b));
}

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

    bool fileUnderReference(int file) const
    {
        const std::vector<int> records = survey.recordsOf(file);
        return std::any_of(records.begin(), records.end(), [&](int record) { return survey.underReference(record); });
    }

    // The readable pictures' files in the order of priority: below a
    // reference folder first, then the most pixels, then the larger file,
    // ties in the order of the files, which is that of their first records;
    // runs numbers each stretch of files that tie but for that order. What
    // is known of each picture is let go, its fingerprint last.
    std::vector<int> filesByPriority(std::vector<quint64>& ordered, std::vector<int>& runs)
    {
        std::vector<int> order;
        order.reserve(known.size()); // the pages never reached cost nothing
        for (std::size_t file = 0; file < known.size(); ++file) {
            if ((known[file] & PictureKnown) && !failed[file])
                order.push_back(int(file));
        }
        std::vector<char> reference(survey.referenceRecords.empty() ? 0 : known.size(), 0);
        for (std::size_t file = 0; file < reference.size(); ++file)
            reference[file] = fileUnderReference(int(file)) ? 1 : 0;
        auto key = [&](int file) {
            return std::tuple(reference.empty() ? 0 : reference[std::size_t(file)],
                              qint64(widths[std::size_t(file)]) * heights[std::size_t(file)], survey.size(file));
        };
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const auto ka = key(a);
            const auto kb = key(b);
            return ka != kb ? ka > kb : a < b;
        });
        runs.reserve(order.size());
        for (std::size_t place = 0; place < order.size(); ++place)
            runs.push_back(place > 0 && key(order[place]) == key(order[place - 1]) ? runs.back() : int(place));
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
    // The worst tile of each confirmed pair comes in worstTiles.
    std::vector<std::pair<int, int>> confirmedPairs(const std::vector<int>& order,
                                                    const std::vector<std::pair<int, int>>& pairs,
                                                    std::vector<quint8>& worstTiles)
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
        std::vector<quint8> worst(pairs.size(), 0);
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
                if (!a || !b)
                    continue;
                const Likeness seen = likeness(*a, *b);
                confirmed[std::size_t(pair)] = looksAlike(seen);
                worst[std::size_t(pair)] = worstTileOf(seen);
            }
        });
        std::vector<std::pair<int, int>> result;
        for (std::size_t pair = 0; pair < pairs.size(); ++pair) {
            if (confirmed[pair]) {
                result.push_back(pairs[pair]);
                worstTiles.push_back(worst[pair]);
            }
        }
        return result;
    }

    // Among the group's pictures that tie with its first on everything but
    // the order of their records' DateTime and Name, the one the keep rules
    // choose (a name without a copy mark) is put first.
    void chooseKeptAmongTies(std::span<int> group, const std::vector<int>& order, const std::vector<int>& runs) const
    {
        const auto firstRecord = [&](int place) { return survey.firstRecordOf(order[std::size_t(place)]); };
        const qint64 time = survey.records.time(std::size_t(firstRecord(group.front())));
        // A group tagged whole gets no tag: its kept one, for the review, is
        // chosen among its tagged records as it would be among untagged ones.
        const bool taggedWhole = std::all_of(group.begin(), group.end(), [&](int place) {
            const std::vector<int> records = survey.recordsOf(order[std::size_t(place)]);
            return std::all_of(records.begin(), records.end(),
                               [&](int record) { return survey.records.tagged(std::size_t(record)); });
        });
        std::vector<int> ties{0};
        for (std::size_t member = 1; member < group.size(); ++member) {
            const int record = firstRecord(group[member]);
            if (runs[std::size_t(group[member])] == runs[std::size_t(group.front())]
                && survey.records.time(std::size_t(record)) == time
                && (taggedWhole || !survey.records.tagged(std::size_t(record))))
                ties.push_back(int(member));
        }
        if (ties.size() < 2)
            return;
        std::vector<KeepFacts> facts;
        for (int member : ties)
            facts.push_back(survey.keepFacts(firstRecord(group[std::size_t(member)])));
        const int kept = ties[chooseKept(SearchKind::Similar, facts)];
        std::rotate(group.begin(), group.begin() + kept, group.begin() + kept + 1);
    }

    struct FoundGroups {
        FlatLists files; // each group's kept file first
        std::vector<GroupLook> looks;
    };

    // Groups of files from the pairs the closer look confirmed, each its
    // kept file first, and how close each came to the bounds.
    FoundGroups groupsOfFiles()
    {
        std::vector<quint64> ordered;
        std::vector<int> runs;
        const std::vector<int> order = filesByPriority(ordered, runs);
        const std::vector<std::pair<int, int>> pairs = nearPairs(ordered, SimilarThreshold, progress.cancelled);
        std::vector<quint8> bits;
        bits.reserve(pairs.size());
        for (const auto& [a, b] : pairs)
            bits.push_back(quint8(std::popcount(ordered[std::size_t(a)] ^ ordered[std::size_t(b)])));
        releaseMemory(ordered);
        if (cancelled())
            return {};
        std::vector<quint8> worstTiles;
        const std::vector<std::pair<int, int>> confirmed = confirmedPairs(order, pairs, worstTiles);
        // What each confirmed pair looked like, by its places.
        std::unordered_map<quint64, GroupLook> lookOfPair;
        for (std::size_t pair = 0, at = 0; pair < pairs.size() && at < confirmed.size(); ++pair) {
            if (pairs[pair] != confirmed[at])
                continue;
            lookOfPair[placesKey(pairs[pair].first, pairs[pair].second)] = GroupLook{bits[pair], worstTiles[at]};
            ++at;
        }
        FoundGroups found{groupConfirmedPairs(order.size(), confirmed), {}};
        found.looks.reserve(found.files.count());
        for (std::size_t group = 0; group < found.files.count(); ++group) {
            const std::span<int> places(found.files.members.data() + found.files.starts[group],
                                        found.files.starts[group + 1] - found.files.starts[group]);
            GroupLook look{0, 0};
            for (std::size_t member = 1; member < places.size(); ++member) {
                const GroupLook& pair = lookOfPair[placesKey(places.front(), places[member])];
                look.bitsApart = std::max(look.bitsApart, pair.bitsApart);
                look.worstTile = std::max(look.worstTile, pair.worstTile);
            }
            found.looks.push_back(look);
            chooseKeptAmongTies(places, order, runs);
        }
        for (int& member : found.files.members)
            member = order[std::size_t(member)];
        return found;
    }

    void planTags(const FoundGroups& found)
    {
        if (cancelled())
            return;
        const FlatLists& groups = found.files;
        // Every confirmed file is named by one record that may be tagged, at most.
        plan.search = SearchKind::Similar;
        plan.records.reserve(groups.members.size());
        plan.groupStart.reserve(groups.count());
        for (std::size_t group = 0; group < groups.count(); ++group) {
            const std::span<const int> files = groups.list(group);
            const std::vector<int> records = survey.recordsOf(files.front());
            const auto kept = std::find_if(records.begin(), records.end(),
                                           [&](int record) { return !survey.records.tagged(std::size_t(record)); });
            if (kept == records.end()) {
                ++plan.groupsFound; // tagged already: no new tag, but the review shows it
                planGroup(plan, survey, records.front(), {}, files.subspan(1), found.looks[group]);
                continue;
            }
            if (planGroup(plan, survey, *kept, files.subspan(1), {}, found.looks[group])) {
                ++plan.groupsFound;
                plan.looks.push_back(found.looks[group]);
            }
        }
    }
};

} // namespace

TagPlan planSimilar(RecordInputs records, const PictureReader& reader, FingerprintCache& cache, WorkProgress& progress,
                    const ReferenceFolders& references)
{
    SimilarSearch search(beginSearch(std::move(records), progress.cancelled, references), reader, cache, progress);
    if (!search.cancelled()) {
        search.fingerprintAll();
        search.saveLearnt();
        if (!search.cancelled())
            search.planTags(search.groupsOfFiles());
    }
    return finishSearch(search, cache, progress.cancelled);
}

} // namespace fotarium
