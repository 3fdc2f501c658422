#include "duplicates/SameContent.h"

#include "core/ParallelWork.h"
#include "core/ReleaseMemory.h"
#include "duplicates/ContentHash.h"
#include "duplicates/FileSurvey.h"
#include "duplicates/FingerprintCache.h"
#include "duplicates/FlatLists.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <span>
#include <tuple>

#include <fcntl.h>
#include <unistd.h>

namespace fotarium {

namespace {

// What is known of a candidate's content.
enum Known : quint8 { HeadTailKnown = 1, ContentKnown = 2, Learnt = 4 };

// Files of one length are opened once for both their head and tail and
// their whole content while they are few; beyond that, each is opened for
// its head and tail and again, with a few others at a time, for its content.
constexpr std::size_t MostKeptOpen = 16;

// The descriptors of the candidates of one length, by their place among them.
class LengthFiles {
public:
    explicit LengthFiles(std::size_t count) : fds_(count, -1) {}
    ~LengthFiles()
    {
        for (std::size_t index = 0; index < fds_.size(); ++index)
            close(index);
    }
    LengthFiles(const LengthFiles&) = delete;
    LengthFiles& operator=(const LengthFiles&) = delete;
    int& fd(std::size_t index) { return fds_[index]; }
    void close(std::size_t index)
    {
        if (fds_[index] >= 0)
            ::close(fds_[index]);
        fds_[index] = -1;
    }

private:
    std::vector<int> fds_;
};

// Folders of the files read are opened once each, and their files opened by
// name in them, so that the system does not walk each file's whole path
// twice (to look and to open); past this many folders, the rest of the
// files are opened by their whole paths, so that a catalogue of many
// folders never runs out of descriptors.
constexpr std::size_t MostFoldersOpen = 256;

// The folders open for the files read, by their paths, as stat would reach
// them (links followed); shared by the worker threads.
class OpenFolders {
public:
    OpenFolders() = default;
    ~OpenFolders()
    {
        for (auto folder = folders_.cbegin(); folder != folders_.cend(); ++folder) {
            if (*folder >= 0)
                ::close(*folder);
        }
    }
    OpenFolders(const OpenFolders&) = delete;
    OpenFolders& operator=(const OpenFolders&) = delete;

    // The folder open, or -1 when it cannot be or too many are.
    int folder(QByteArrayView path)
    {
        const std::lock_guard guard(lock_);
        const QByteArray key = path.toByteArray();
        auto found = folders_.constFind(key);
        if (found != folders_.constEnd())
            return *found;
        if (std::size_t(folders_.size()) >= MostFoldersOpen)
            return -1;
        return *folders_.insert(key, ::open(key.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }

private:
    std::mutex lock_;
    QHash<QByteArray, int> folders_;
};

struct ContentSearch : SearchState {
    const SearchTools& tools;
    // Only the files that share their length with another are candidates,
    // shortest first, from lengthStarts[k] up to lengthStarts[k + 1] the
    // k-th length's; what is known of them is kept by their place in this
    // list. A short file's head and tail are all of it, so its one hash
    // serves for both, and only the long ones, from firstLong on, have a
    // content hash of their own.
    std::vector<int> candidates;
    std::vector<std::size_t> lengthStarts;
    std::size_t firstLong = 0;
    std::vector<Hash128> headTails;
    std::vector<Hash128> longContents;
    std::vector<quint8> known;
    std::vector<FileIdentity> readAs; // as found when opened, for the cache
    // Of each candidate found to hold the same bytes as others: the first of
    // them, which every other was compared with byte for byte; -1 for the rest.
    std::vector<int> sameAs;
    OpenFolders folders;

    ContentSearch(SearchState state, const SearchTools& searchTools) : SearchState(std::move(state)), tools(searchTools) {}

    bool cancelled() const { return tools.progress.cancelled.load(); }
    qint64 sizeOf(int candidate) const { return survey.size(candidates[std::size_t(candidate)]); }
    bool failedAt(int candidate) const { return failed[std::size_t(candidates[std::size_t(candidate)])] != 0; }
    void fail(int candidate) { failed[std::size_t(candidates[std::size_t(candidate)])] = 1; }
    bool knows(int candidate, quint8 what) const { return (known[std::size_t(candidate)] & what) != 0; }

    bool isShort(int candidate) const { return std::size_t(candidate) < firstLong; }
    Hash128& contentOf(int candidate)
    {
        return isShort(candidate) ? headTails[std::size_t(candidate)] : longContents[std::size_t(candidate) - firstLong];
    }
    const Hash128& contentOf(int candidate) const
    {
        return isShort(candidate) ? headTails[std::size_t(candidate)] : longContents[std::size_t(candidate) - firstLong];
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
            if (end - start > 1) {
                lengthStarts.push_back(candidates.size());
                candidates.insert(candidates.end(), nonEmpty.begin() + qsizetype(start), nonEmpty.begin() + qsizetype(end));
            }
            start = end;
        }
        lengthStarts.push_back(candidates.size());
        firstLong = std::size_t(std::partition_point(candidates.begin(), candidates.end(),
                                                      [&](int file) { return survey.size(file) <= 2 * HeadTailBytes; })
                                - candidates.begin());
        headTails.resize(candidates.size());
        longContents.resize(candidates.size() - firstLong);
        known.assign(candidates.size(), 0);
        readAs.resize(candidates.size());
        sameAs.assign(candidates.size(), -1);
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

    // Opens a candidate's file, unless open already; -1, and the file
    // counts as failed, when it cannot be opened or changed since the survey.
    int open(int candidate, int& fd)
    {
        if (fd >= 0)
            return fd;
        const int file = candidates[std::size_t(candidate)];
        FileIdentity opened;
        const QString path = survey.path(file);
        const QByteArray whole = QFile::encodeName(path);
        const qsizetype slash = whole.lastIndexOf('/');
        const int folder = slash > 0 ? folders.folder(QByteArrayView(whole).first(slash)) : -1;
        fd = tools.reader.open(folder >= 0 ? FileToOpen(path, folder, whole.constData() + slash + 1) : FileToOpen(path), opened);
        const std::optional<FileIdentity> now = fd >= 0 ? std::optional(opened) : std::nullopt;
        if (!survey.unchanged(file, now)) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
            fail(candidate);
            return -1;
        }
        readAs[std::size_t(candidate)] = *now;
        return fd;
    }

    // Reads those of one length side by side with the first of them, a few at
    // a time, hashing those whose content is not known; those that hold the
    // first's bytes, the first included, are returned (none when no other does).
    std::vector<int> sameAsFirst(std::span<const int> members, std::size_t lengthStart, LengthFiles& files, bool keepOpen)
    {
        const int first = members.front();
        std::vector<int> same;
        for (std::size_t from = 1; from < members.size() && !cancelled() && !failedAt(first);) {
            const std::size_t batch = std::min(MostSideBySide - 1, members.size() - from);
            SideBySideFile sides[MostSideBySide];
            int taken[MostSideBySide];
            std::size_t count = 0;
            for (std::size_t index = 0; index <= batch; ++index) {
                const int candidate = index == 0 ? first : members[from + index - 1];
                const int fd = open(candidate, files.fd(std::size_t(candidate) - lengthStart));
                if (fd < 0) {
                    if (index == 0)
                        return same;
                    continue;
                }
                taken[count] = candidate;
                sides[count].fd = fd;
                sides[count].hash = !knows(candidate, ContentKnown);
                ++count;
            }
            from += batch;
            if (!readSideBySide(std::span(sides, count), sizeOf(first), tools.progress.cancelled))
                return {};
            for (std::size_t index = 0; index < count; ++index) {
                const int candidate = taken[index];
                if (sides[index].failed) {
                    fail(candidate);
                    continue;
                }
                if (sides[index].content) {
                    contentOf(candidate) = *sides[index].content;
                    // A short file's hash of all its bytes is its hash of head and tail.
                    known[std::size_t(candidate)] |= ContentKnown | Learnt | (isShort(candidate) ? HeadTailKnown : 0);
                }
                if (sides[index].same)
                    same.push_back(candidate);
                if (!keepOpen && index > 0)
                    files.close(std::size_t(candidate) - lengthStart);
            }
            if (!keepOpen)
                files.close(std::size_t(first) - lengthStart);
        }
        if (failedAt(first) || same.empty())
            return {};
        same.insert(same.begin(), first);
        return same;
    }

    // Sorts out candidates of one length that may hold the same bytes into
    // sets of the same bytes, each compared with its first byte for byte.
    void sortOutSameBytes(std::vector<int> pending, std::size_t lengthStart, LengthFiles& files, bool keepOpen)
    {
        while (pending.size() > 1 && !cancelled()) {
            const bool contentsKnown = std::all_of(pending.begin(), pending.end(), [&](int candidate) { return knows(candidate, ContentKnown); });
            if (contentsKnown) {
                // Only those that share their hash with another can hold the same bytes.
                std::sort(pending.begin(), pending.end(), [&](int a, int b) {
                    const Hash128& hashA = contentOf(a);
                    const Hash128& hashB = contentOf(b);
                    return std::tuple(hashA.high, hashA.low, a) < std::tuple(hashB.high, hashB.low, b);
                });
                std::vector<int> shared;
                for (std::size_t index = 0; index < pending.size(); ++index) {
                    if ((index > 0 && contentOf(pending[index]) == contentOf(pending[index - 1]))
                        || (index + 1 < pending.size() && contentOf(pending[index]) == contentOf(pending[index + 1])))
                        shared.push_back(pending[index]);
                }
                pending = std::move(shared);
                if (pending.size() < 2)
                    return;
            }
            const int first = pending.front();
            std::vector<int> members{first};
            for (std::size_t index = 1; index < pending.size(); ++index) {
                const int candidate = pending[index];
                if (!knows(first, ContentKnown) || !knows(candidate, ContentKnown) || contentOf(candidate) == contentOf(first))
                    members.push_back(candidate);
            }
            const std::vector<int> same = sameAsFirst(members, lengthStart, files, keepOpen);
            for (int candidate : same)
                sameAs[std::size_t(candidate)] = first;
            std::erase_if(pending, [&](int candidate) {
                return candidate == first || failedAt(candidate) || sameAs[std::size_t(candidate)] >= 0;
            });
        }
    }

    // The candidates of one length: their heads and tails read where not
    // known, then those that share them sorted out by their whole content;
    // files read whole at once go straight to their content.
    void sortOutLength(std::size_t length)
    {
        const std::size_t begin = lengthStarts[length];
        const std::size_t end = lengthStarts[length + 1];
        const bool keepOpen = end - begin <= MostKeptOpen;
        LengthFiles files(end - begin);
        std::vector<int> members;
        members.reserve(end - begin);
        if (sizeOf(int(begin)) <= SideBySideChunk) {
            for (int candidate = int(begin); candidate < int(end); ++candidate)
                members.push_back(candidate);
            sortOutSameBytes(std::move(members), begin, files, keepOpen);
            tools.progress.done += qint64(end - begin);
            return;
        }
        for (int candidate = int(begin); candidate < int(end) && !cancelled(); ++candidate) {
            if (!knows(candidate, HeadTailKnown)) {
                int& fd = files.fd(std::size_t(candidate) - begin);
                if (open(candidate, fd) < 0)
                    continue;
                const std::optional<Hash128> hash = headTailHash(fd, sizeOf(candidate));
                if (!hash) {
                    fail(candidate);
                    files.close(std::size_t(candidate) - begin);
                    continue;
                }
                headTails[std::size_t(candidate)] = *hash;
                known[std::size_t(candidate)] |= HeadTailKnown | Learnt;
                if (!keepOpen)
                    files.close(std::size_t(candidate) - begin);
            }
            members.push_back(candidate);
        }
        std::sort(members.begin(), members.end(), [&](int a, int b) {
            const Hash128& hashA = headTails[std::size_t(a)];
            const Hash128& hashB = headTails[std::size_t(b)];
            return std::tuple(hashA.high, hashA.low, a) < std::tuple(hashB.high, hashB.low, b);
        });
        for (std::size_t start = 0; start < members.size() && !cancelled();) {
            std::size_t stop = start + 1;
            while (stop < members.size() && headTails[std::size_t(members[stop])] == headTails[std::size_t(members[start])])
                ++stop;
            if (stop - start > 1)
                sortOutSameBytes({members.begin() + qsizetype(start), members.begin() + qsizetype(stop)}, begin, files, keepOpen);
            start = stop;
        }
        tools.progress.done += qint64(end - begin);
    }

    // The sets of files of the same bytes, each in the order of its files,
    // and the sets in the order of their first files, as the user reads the list.
    FlatLists groupsOfSameBytes()
    {
        findCandidates();
        const std::size_t lengths = lengthStarts.size() - 1;
        tools.progress.total += qint64(candidates.size());
        forEachInParallel(qint64(lengths), tools.progress.cancelled, [&](qint64 length) { sortOutLength(std::size_t(length)); });
        if (cancelled())
            return {};
        std::vector<int> same;
        for (int candidate = 0; candidate < int(candidates.size()); ++candidate) {
            if (sameAs[std::size_t(candidate)] >= 0)
                same.push_back(candidate);
        }
        // Candidates of one length lie in the order of their files.
        std::sort(same.begin(), same.end(), [&](int a, int b) { return std::pair(sameAs[std::size_t(a)], a) < std::pair(sameAs[std::size_t(b)], b); });
        FlatLists sets;
        for (std::size_t start = 0; start < same.size();) {
            std::size_t stop = start + 1;
            while (stop < same.size() && sameAs[std::size_t(same[stop])] == sameAs[std::size_t(same[start])])
                ++stop;
            sets.add(std::span<const int>(same).subspan(start, stop - start));
            start = stop;
        }
        for (int& member : sets.members)
            member = candidates[std::size_t(member)];
        std::vector<std::size_t> order(sets.count());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sets.list(a).front() < sets.list(b).front(); });
        FlatLists groups;
        for (std::size_t set : order)
            groups.add(sets.list(set));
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
        // In the order of the cache's key, so that its rows are written one
        // page after the other rather than all over its tree.
        std::sort(learnt.begin(), learnt.end(), [&](int a, int b) {
            const FileIdentity& fileA = readAs[std::size_t(a)];
            const FileIdentity& fileB = readAs[std::size_t(b)];
            return std::pair(qint64(fileA.device), qint64(fileA.inode)) < std::pair(qint64(fileB.device), qint64(fileB.inode));
        });
        tools.cache.save(FactKind::Content, learnt.size(), [&](std::size_t index) -> std::optional<FileFacts> {
            const std::size_t candidate = std::size_t(learnt[index]);
            FileFacts facts{readAs[candidate], {}, {}, {}, false};
            if (known[candidate] & HeadTailKnown)
                facts.headTail = headTails[candidate];
            if (known[candidate] & ContentKnown)
                facts.content = contentOf(int(candidate));
            return facts;
        });
        releaseMemory(candidates);
        releaseMemory(lengthStarts);
        releaseMemory(headTails);
        releaseMemory(longContents);
        releaseMemory(known);
        releaseMemory(readAs);
        releaseMemory(sameAs);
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

    // Every file of a group holds the same bytes as its first, so as the kept one's.
    void planTags(const FlatLists& groups)
    {
        std::vector<int> untaggable;
        std::vector<int> others;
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
            untaggable.clear();
            others.clear();
            for (int file : files) {
                if (file == keptFile)
                    continue;
                if (taggableRecords(survey, file).empty())
                    untaggable.push_back(file);
                else
                    others.push_back(file);
            }
            planGroup(plan, survey, kept, others, untaggable); // with nothing to tag, for the review only
        }
    }
};

} // namespace

TagPlan planSameContent(RecordInputs records, const SearchTools& tools, const ReferenceFolders& references)
{
    ContentSearch search(beginSearch(std::move(records), tools.progress.cancelled, references), tools);
    if (!search.cancelled()) {
        const FlatLists groups = search.groupsOfSameBytes();
        search.saveLearnt();
        search.planTags(groups);
    }
    return finishSearch(search, tools.cache, tools.progress.cancelled);
}

} // namespace fotarium
