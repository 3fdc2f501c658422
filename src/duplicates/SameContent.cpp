#include "duplicates/SameContent.h"

#include "core/ParallelWork.h"
#include "core/ReleaseMemory.h"
#include "duplicates/ContentHash.h"
#include "duplicates/FileSurvey.h"
#include "duplicates/FingerprintCache.h"
#include "duplicates/FlatLists.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <span>

namespace fotarium {

namespace {

// What is known of a candidate's content.
enum Known : quint8 { HeadTailKnown = 1, ContentKnown = 2, Learnt = 4 };

struct ContentSearch : SearchState {
    const SearchTools& tools;
    // Only the files that share their length with another are candidates,
    // shortest first; what is known of them is kept by their place in this
    // list. A short file's head and tail are all of it, so its one hash
    // serves for both, and only the long ones, from firstLong on, have a
    // content hash of their own.
    std::vector<int> candidates;
    std::size_t firstLong = 0;
    std::vector<Hash128> headTails;
    std::vector<Hash128> longContents;
    std::vector<quint8> known;

    ContentSearch(SearchState state, const SearchTools& searchTools) : SearchState(std::move(state)), tools(searchTools) {}

    bool cancelled() const { return tools.progress.cancelled.load(); }
    qint64 sizeOf(int candidate) const { return survey.size(candidates[std::size_t(candidate)]); }
    bool failedAt(int candidate) const { return failed[std::size_t(candidates[std::size_t(candidate)])] != 0; }

    // Reads, on the workers, every candidate of the list that lacks what
    // `has` asks for; a file that changed since the survey counts as failed.
    void readWhereNeeded(const std::vector<int>& list, quint8 has, const std::function<bool(int fd, int candidate)>& read)
    {
        std::vector<int> toRead;
        toRead.reserve(list.size()); // the pages never reached cost nothing
        for (int candidate : list) {
            if (!(known[std::size_t(candidate)] & has))
                toRead.push_back(candidate);
        }
        tools.progress.total += qint64(toRead.size());
        forEachInParallel(qint64(toRead.size()), tools.progress.cancelled, [&](qint64 index) {
            const int candidate = toRead[std::size_t(index)];
            const int file = candidates[std::size_t(candidate)];
            const OpenFile open(tools.reader, survey.path(file));
            const std::optional<FileIdentity> now = open.isOpen() ? identifyOpenFile(open.fd()) : std::nullopt;
            if (!survey.unchanged(file, now) || !read(open.fd(), candidate))
                failed[std::size_t(file)] = 1;
            ++tools.progress.done;
        });
    }

    bool isShort(int candidate) const { return std::size_t(candidate) < firstLong; }
    Hash128& contentOf(int candidate)
    {
        return isShort(candidate) ? headTails[std::size_t(candidate)] : longContents[std::size_t(candidate) - firstLong];
    }
    const Hash128& contentOf(int candidate) const
    {
        return isShort(candidate) ? headTails[std::size_t(candidate)] : longContents[std::size_t(candidate) - firstLong];
    }

    // Runs of candidates that agree on key, of two or more, failed ones left out.
    template <typename Key>
    FlatLists runsOfEqual(std::vector<int> list, const Key& key) const
    {
        std::erase_if(list, [&](int candidate) { return failedAt(candidate); });
        // Ties in the order of the candidates, without the buffer a stable sort takes.
        std::sort(list.begin(), list.end(), [&](int a, int b) { return std::pair(key(a), a) < std::pair(key(b), b); });
        FlatLists runs;
        for (std::size_t start = 0; start < list.size();) {
            std::size_t end = start + 1;
            while (end < list.size() && key(list[end]) == key(list[start]))
                ++end;
            if (end - start > 1)
                runs.add(std::span<const int>(list).subspan(start, end - start));
            start = end;
        }
        return runs;
    }

    std::tuple<qint64, quint64, quint64> headKey(int candidate) const
    {
        const Hash128& hash = headTails[std::size_t(candidate)];
        return {sizeOf(candidate), hash.high, hash.low};
    }

    std::tuple<qint64, quint64, quint64> contentKey(int candidate) const
    {
        const Hash128& hash = contentOf(candidate);
        return {sizeOf(candidate), hash.high, hash.low};
    }

    // The non-empty files that share their length with another, in the order
    // of their lengths, with what the cache knows of them.
    void findCandidates()
    {
        std::vector<int> nonEmpty;
        for (int file = 0; file < int(survey.fileCount()); ++file) {
            if (survey.size(file) > 0)
                nonEmpty.push_back(file);
        }
        std::sort(nonEmpty.begin(), nonEmpty.end(),
                  [&](int a, int b) { return std::pair(survey.size(a), a) < std::pair(survey.size(b), b); });
        candidates.reserve(nonEmpty.size());
        for (std::size_t start = 0; start < nonEmpty.size();) {
            std::size_t end = start + 1;
            const qint64 size = survey.size(nonEmpty[start]);
            while (end < nonEmpty.size() && survey.size(nonEmpty[end]) == size)
                ++end;
            if (end - start > 1)
                candidates.insert(candidates.end(), nonEmpty.begin() + qsizetype(start), nonEmpty.begin() + qsizetype(end));
            start = end;
        }
        firstLong = std::size_t(std::partition_point(candidates.begin(), candidates.end(),
                                                      [&](int file) { return survey.size(file) <= 2 * HeadTailBytes; })
                                - candidates.begin());
        headTails.resize(candidates.size());
        longContents.resize(candidates.size() - firstLong);
        known.assign(candidates.size(), 0);
        const auto fileOf = [&](std::size_t candidate) -> const PackedIdentity& {
            return survey.files[std::size_t(candidates[candidate])];
        };
        tools.cache.find(candidates.size(), survey.devices, fileOf,
                         [&](std::size_t candidate, const FileFacts& facts) {
                             if (facts.headTail) {
                                 headTails[candidate] = *facts.headTail;
                                 known[candidate] |= HeadTailKnown;
                             }
                             if (facts.content) {
                                 // A short file's one hash came with its head and tail.
                                 if (!(isShort(int(candidate)) && facts.headTail))
                                     contentOf(int(candidate)) = *facts.content;
                                 known[candidate] |= ContentKnown;
                             }
                         });
    }

    FlatLists groupsOfSameHash()
    {
        findCandidates();
        std::vector<int> all(candidates.size());
        std::iota(all.begin(), all.end(), 0);
        readWhereNeeded(all, HeadTailKnown, [&](int fd, int candidate) {
            const std::optional<Hash128> hash = headTailHash(fd, sizeOf(candidate));
            if (!hash)
                return false;
            headTails[std::size_t(candidate)] = *hash;
            known[std::size_t(candidate)] |= HeadTailKnown | Learnt;
            // A short file was read whole for its head and tail.
            if (isShort(candidate))
                known[std::size_t(candidate)] |= ContentKnown;
            return true;
        });
        if (cancelled())
            return {};
        auto headRuns = runsOfEqual(std::move(all), [&](int candidate) { return headKey(candidate); });
        readWhereNeeded(headRuns.members, ContentKnown, [&](int fd, int candidate) {
            const std::optional<Hash128> hash = contentHash(fd, sizeOf(candidate), tools.progress.cancelled);
            if (!hash)
                return false;
            contentOf(candidate) = *hash;
            known[std::size_t(candidate)] |= ContentKnown | Learnt;
            return true;
        });
        if (cancelled())
            return {};
        FlatLists runs = runsOfEqual(std::move(headRuns.members), [&](int candidate) { return contentKey(candidate); });
        for (int& member : runs.members)
            member = candidates[std::size_t(member)];
        // In the order of their first records, as the user reads the list.
        std::vector<std::size_t> order(runs.count());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return runs.list(a).front() < runs.list(b).front(); });
        FlatLists groups;
        for (std::size_t run : order)
            groups.add(runs.list(run));
        return groups;
    }

    // Keeps what was read for the next run, and lets go of it all.
    void saveLearnt()
    {
        std::vector<int> learnt;
        for (std::size_t candidate = 0; candidate < known.size(); ++candidate) {
            if ((known[candidate] & Learnt) && !failedAt(int(candidate)))
                learnt.push_back(int(candidate));
        }
        tools.cache.save(FactKind::Content, learnt.size(), [&](std::size_t index) -> std::optional<FileFacts> {
            const std::size_t candidate = std::size_t(learnt[index]);
            const std::optional<FileIdentity> now = survey.identityNow(candidates[candidate]);
            if (!now)
                return {};
            FileFacts facts{*now, {}, {}, {}, false};
            if (known[candidate] & HeadTailKnown)
                facts.headTail = headTails[candidate];
            if (known[candidate] & ContentKnown)
                facts.content = contentOf(int(candidate));
            return facts;
        });
        releaseMemory(candidates);
        releaseMemory(headTails);
        releaseMemory(longContents);
        releaseMemory(known);
    }

    struct Comparison {
        int kept;
        int other;
        bool same = false;
    };

    // Compares each other file with the kept file byte for byte.
    void compareWithKept(std::vector<Comparison>& comparisons)
    {
        tools.progress.total += qint64(comparisons.size());
        forEachInParallel(qint64(comparisons.size()), tools.progress.cancelled, [&](qint64 index) {
            Comparison& comparison = comparisons[std::size_t(index)];
            const OpenFile a(tools.reader, survey.path(comparison.kept));
            const OpenFile b(tools.reader, survey.path(comparison.other));
            if (a.isOpen() && b.isOpen() && survey.unchanged(comparison.kept, identifyOpenFile(a.fd()))
                && survey.unchanged(comparison.other, identifyOpenFile(b.fd())))
                comparison.same = sameBytes(a.fd(), b.fd(), tools.progress.cancelled).value_or(false);
            ++tools.progress.done;
        });
    }

    // The untagged record the rules keep. Below a reference folder comes
    // first; then a file named by several records, which is never tagged, so
    // that its separate copies can be tagged all the same.
    int keptOf(std::vector<int> untagged) const
    {
        const bool reference = std::any_of(untagged.begin(), untagged.end(),
                                           [&](int record) { return survey.underReference(record); });
        if (!reference && std::any_of(untagged.begin(), untagged.end(),
                                      [&](int record) { return survey.shared(survey.fileOf(record)); }))
            std::erase_if(untagged, [&](int record) { return !survey.shared(survey.fileOf(record)); });
        std::vector<KeepFacts> facts;
        facts.reserve(untagged.size());
        for (int record : untagged)
            facts.push_back(survey.keepFacts(record));
        return untagged[chooseKept(SearchKind::SameContent, facts)];
    }

    void planTags(const FlatLists& groups)
    {
        std::vector<int> keptRecords;
        FlatLists leftAloneFiles; // per kept record: the group's files that no search may tag
        std::vector<Comparison> comparisons;
        std::vector<std::pair<std::size_t, std::size_t>> comparisonsOfGroup; // [first, end) per kept record
        // At most one of each per group and per member: made once, never grown by copying.
        keptRecords.reserve(groups.count());
        comparisonsOfGroup.reserve(groups.count());
        comparisons.reserve(groups.members.size());
        for (std::size_t group = 0; group < groups.count(); ++group) {
            const std::span<const int> files = groups.list(group);
            ++plan.groupsFound;
            std::vector<int> records;
            for (int file : files) {
                const std::vector<int> ofFile = survey.recordsOf(file);
                records.insert(records.end(), ofFile.begin(), ofFile.end());
            }
            std::sort(records.begin(), records.end());
            if (std::all_of(records.begin(), records.end(),
                            [&](int record) { return survey.records.tagged(std::size_t(record)); })) {
                // Tagged whole already: for the review only, kept as the rules would keep it.
                planGroup(plan, survey, keptOf(std::move(records)), {}, files);
                continue;
            }
            std::erase_if(records, [&](int record) { return survey.records.tagged(std::size_t(record)); });
            const int kept = keptOf(std::move(records));
            const int keptFile = survey.fileOf(kept);
            const std::size_t first = comparisons.size();
            std::vector<int> untaggable;
            for (int file : files) {
                if (file == keptFile)
                    continue;
                if (taggableRecords(survey, file).empty())
                    untaggable.push_back(file);
                else
                    comparisons.push_back({keptFile, file});
            }
            if (comparisons.size() == first) {
                planGroup(plan, survey, kept, {}, untaggable); // for the review only
                continue;
            }
            keptRecords.push_back(kept);
            leftAloneFiles.add(untaggable);
            comparisonsOfGroup.emplace_back(first, comparisons.size());
        }
        compareWithKept(comparisons);
        if (cancelled())
            return;
        // Each compared file is named by one record, or by none that may be tagged.
        plan.records.reserve(keptRecords.size() + comparisons.size());
        plan.groupStart.reserve(keptRecords.size());
        std::vector<int> same;
        for (std::size_t group = 0; group < keptRecords.size(); ++group) {
            same.clear();
            for (std::size_t index = comparisonsOfGroup[group].first; index < comparisonsOfGroup[group].second; ++index) {
                if (comparisons[index].same)
                    same.push_back(comparisons[index].other);
            }
            planGroup(plan, survey, keptRecords[group], same, leftAloneFiles.list(group));
        }
    }
};

} // namespace

TagPlan planSameContent(RecordInputs records, const SearchTools& tools, const ReferenceFolders& references)
{
    ContentSearch search(beginSearch(std::move(records), tools.progress.cancelled, references), tools);
    if (!search.cancelled()) {
        const FlatLists groups = search.groupsOfSameHash();
        search.saveLearnt();
        search.planTags(groups);
    }
    return finishSearch(search, tools.cache, tools.progress.cancelled);
}

} // namespace fotarium
