/*
 * Finds files that hold the same bytes and plans which of their records to tag. The files pass
 * through ever costlier tests: equal size, equal hash of head and tail, equal hash of the content,
 * and last a byte by byte comparison with the one file whose record is kept. Only files that still
 * share a key with another file go on to the next test, so a file of unique size is not read at
 * all. File numbers index survey.files, facts and failed alike; workers fill the facts and mark
 * failures, and the calling thread groups files and builds the plan between the parallel stages.
 */
#include "catalogue/SameContent.h"

#include "catalogue/ContentHash.h"
#include "catalogue/FileSurvey.h"
#include "catalogue/FingerprintCache.h"
#include "core/ParallelWork.h"

#include <algorithm>
#include <functional>

namespace fotarium {

namespace {

// Holds the tools by reference, so they must outlive the search.
struct ContentSearch : SearchState {
    const SearchTools& tools;

    ContentSearch(SearchState state, const SearchTools& searchTools) : SearchState(std::move(state)), tools(searchTools) {}

    bool cancelled() const { return tools.progress.cancelled.load(); }

    // Reads, on the workers, every file of the list whose facts lack what
    // `has` asks for; a file that changed since the survey counts as failed.
    void readWhereNeeded(const std::vector<int>& files, const std::function<bool(const FileFacts&)>& has,
                         const std::function<bool(int fd, FileFacts&)>& read)
    {
        std::vector<int> toRead;
        for (int file : files) {
            if (!has(facts[std::size_t(file)]))
                toRead.push_back(file);
        }
        // Each stage adds its share here, since how many files it must read is known only once the
        // stage before has ended.
        tools.progress.total += qint64(toRead.size());
        // The list names a file once, so no two tasks write to the facts of the same file.
        forEachInParallel(qint64(toRead.size()), tools.progress.cancelled, [&](qint64 index) {
            const int file = toRead[std::size_t(index)];
            FileFacts& fileFacts = facts[std::size_t(file)];
            const OpenFile open(tools.reader, survey.files[std::size_t(file)].path);
            // The identity comes from the open descriptor, not from the path, so the file that is
            // checked is the one that is read even if the path is replaced meanwhile.
            const std::optional<FileIdentity> now = open.isOpen() ? identifyOpenFile(open.fd()) : std::nullopt;
            if (!now || !(*now == fileFacts.identity) || !read(open.fd(), fileFacts))
                failed[std::size_t(file)] = 1;
            ++tools.progress.done;
        });
        // The cache is filled here, after the workers are done, by one thread. The facts are asked
        // again because a cancelled run leaves files that were neither read nor marked as failed.
        for (int file : toRead) {
            if (!failed[std::size_t(file)] && has(facts[std::size_t(file)]))
                tools.cache.remember(facts[std::size_t(file)]);
        }
    }

    // Runs of files that agree on key, of two files or more, failed files left out.
    template <typename Key>
    std::vector<std::vector<int>> runsOfEqual(std::vector<int> files, const Key& key) const
    {
        // Failed files must go before any key is taken: they may lack the hash that headKey and
        // contentKey read without a check.
        std::erase_if(files, [&](int file) { return failed[std::size_t(file)] != 0; });
        // The stable sort keeps files with equal keys in the order given, here by rising file
        // number, so the front of a run is its lowest file.
        std::stable_sort(files.begin(), files.end(), [&](int a, int b) { return key(a) < key(b); });
        std::vector<std::vector<int>> runs;
        // With the sorted keys 5 5 7 9 9 the runs are [0, 2) and [3, 5); the lone 7 is dropped.
        for (std::size_t start = 0; start < files.size();) {
            std::size_t end = start + 1;
            while (end < files.size() && key(files[end]) == key(files[start]))
                ++end;
            if (end - start > 1)
                runs.emplace_back(files.begin() + qsizetype(start), files.begin() + qsizetype(end));
            start = end;
        }
        return runs;
    }

    static std::vector<int> joined(const std::vector<std::vector<int>>& runs)
    {
        std::vector<int> all;
        for (const std::vector<int>& run : runs)
            all.insert(all.end(), run.begin(), run.end());
        return all;
    }

    // The size is part of the key because files of different sizes can agree in head and tail. The
    // file must have its headTail hash.
    std::tuple<qint64, quint64, quint64> headKey(int file) const
    {
        const FileFacts& f = facts[std::size_t(file)];
        return {f.identity.size, f.headTail->high, f.headTail->low};
    }

    std::tuple<qint64, quint64, quint64> contentKey(int file) const
    {
        const FileFacts& f = facts[std::size_t(file)];
        return {f.identity.size, f.content->high, f.content->low};
    }

    std::vector<std::vector<int>> groupsOfSameHash()
    {
        // Empty files stay out: they would all count as copies of one another.
        std::vector<int> nonEmpty;
        for (std::size_t file = 0; file < survey.files.size(); ++file) {
            if (survey.files[file].identity.size > 0)
                nonEmpty.push_back(int(file));
        }
        const auto sizeRuns = runsOfEqual(nonEmpty, [&](int file) { return facts[std::size_t(file)].identity.size; });
        readWhereNeeded(joined(sizeRuns), [](const FileFacts& f) { return f.headTail.has_value(); },
                        [](int fd, FileFacts& f) {
                            // Setting content here as well spares a short file the second read,
                            // since the next stage asks only for files without it.
                            f.headTail = headTailHash(fd, f.identity.size);
                            // A short file was read whole for its head and tail.
                            if (f.identity.size <= 2 * HeadTailBytes)
                                f.content = f.headTail;
                            return f.headTail.has_value();
                        });
        // After a cancellation some files lack their hash without being marked as failed, so going
        // on would read empty optionals in headKey; the check before contentKey has the same
        // reason.
        if (cancelled())
            return {};
        const auto headRuns = runsOfEqual(joined(sizeRuns), [&](int file) { return headKey(file); });
        readWhereNeeded(joined(headRuns), [](const FileFacts& f) { return f.content.has_value(); },
                        [](int fd, FileFacts& f) {
                            f.content = contentHash(fd, f.identity.size);
                            return f.content.has_value();
                        });
        if (cancelled())
            return {};
        auto groups = runsOfEqual(joined(headRuns), [&](int file) { return contentKey(file); });
        // In the order of their first records, as the user reads the list.
        std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.front() < b.front(); });
        return groups;
    }

    // Two file numbers and the verdict, which stays false when a file cannot be opened, has
    // changed, cannot be read or was never reached. Doubt therefore leads to no tag.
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
            const SurveyedFile& kept = survey.files[std::size_t(comparison.kept)];
            const SurveyedFile& other = survey.files[std::size_t(comparison.other)];
            const OpenFile a(tools.reader, kept.path);
            const OpenFile b(tools.reader, other.path);
            // Both identities are checked once more, because the hashes may come from an earlier
            // stage or from the cache and the files may have changed since.
            if (a.isOpen() && b.isOpen() && identifyOpenFile(a.fd()) == kept.identity
                && identifyOpenFile(b.fd()) == other.identity)
                comparison.same = sameBytes(a.fd(), b.fd()).value_or(false);
            ++tools.progress.done;
        });
    }

    // Works in two passes: the first picks the kept record of each group and lists the
    // comparisons, the second turns those that proved equal into planned tags.
    void planTags(const std::vector<std::vector<int>>& groups)
    {
        std::vector<PlannedGroup> planned;
        std::vector<Comparison> comparisons;
        // Runs parallel to planned. If the first planned group needs two comparisons and the next
        // three, the entries are [0, 2) and [2, 5).
        std::vector<std::pair<std::size_t, std::size_t>> comparisonsOfGroup; // [first, end) per planned group
        for (const std::vector<int>& files : groups) {
            ++plan.groupsFound;
            std::vector<int> records;
            for (int file : files)
                records.insert(records.end(), survey.files[std::size_t(file)].records.begin(),
                               survey.files[std::size_t(file)].records.end());
            // Sorted over all files of the group, so that the kept record is the first untagged
            // one in the list, whichever file it belongs to.
            std::sort(records.begin(), records.end());
            const auto kept = std::find_if(records.begin(), records.end(),
                                           [&](int record) { return !survey.records[std::size_t(record)].tagged; });
            if (kept == records.end())
                continue; // tagged whole already
            const int keptFile = survey.fileOfRecord[std::size_t(*kept)];
            const std::size_t first = comparisons.size();
            for (int file : files) {
                // Other records of the kept file itself are left alone, as they name the same file
                // and not a copy.
                if (file != keptFile && !taggableRecords(survey, file).empty())
                    comparisons.push_back({keptFile, file});
            }
            if (comparisons.size() == first)
                continue;
            planned.push_back({plannedRecord(survey, *kept), {}});
            comparisonsOfGroup.emplace_back(first, comparisons.size());
        }
        compareWithKept(comparisons);
        // The plan gets no groups from a partial set of comparisons.
        if (cancelled())
            return;
        for (std::size_t group = 0; group < planned.size(); ++group) {
            for (std::size_t index = comparisonsOfGroup[group].first; index < comparisonsOfGroup[group].second; ++index) {
                if (!comparisons[index].same)
                    continue;
                for (int record : taggableRecords(survey, comparisons[index].other))
                    planned[group].toTag.push_back(plannedRecord(survey, record));
            }
            // A group in which no comparison succeeded is left out, though groupsFound has counted
            // it.
            if (!planned[group].toTag.empty())
                plan.groups.push_back(std::move(planned[group]));
        }
    }
};

} // namespace

TagPlan planSameContent(std::vector<RecordInput> records, const SearchTools& tools)
{
    ContentSearch search(beginSearch(std::move(records), tools.cache, tools.progress.cancelled), tools);
    if (!search.cancelled())
        search.planTags(search.groupsOfSameHash());
    // Runs after a cancellation too, so the caller gets a plan in either case.
    return finishSearch(search, tools.cache, tools.progress.cancelled);
}

} // namespace fotarium
