// "Same Content ?": records whose files hold exactly the same bytes as the
// file of an earlier record. Files are told apart by their length first;
// then, unless short enough to be read whole at once, by a hash of their
// first and last bytes, so that most long files are never read whole; then
// by all their bytes, read side by side and compared byte for byte, with a
// 128-bit hash of them kept for the next search. A file is tagged only after
// its bytes were found to be those of the other files of its group.
#pragma once

#include "duplicates/KeepRules.h"
#include "duplicates/TagPlan.h"

#include <vector>

namespace fotarium {

class FileReader;
class FingerprintCache;
struct WorkProgress;

// What a search works with: where it reads, what it remembers, and where it
// counts its progress (files read of files to read) and hears of a cancel.
struct SearchTools {
    const FileReader& reader;
    FingerprintCache& cache;
    WorkProgress& progress;
};

// The plan of tags: in each group of identical files, the untagged record
// the keep rules choose is kept (a file that several records name is never
// tagged, so one of those is kept when no record lies below a reference
// folder), and every record of another file is tagged, unless its file is
// named by another record too or lies below a reference folder. A group
// tagged whole gets no new tag and is counted. Empty files are no pictures
// and form no group. Runs its reads on one thread per core.
TagPlan planSameContent(RecordInputs records, const SearchTools& tools,
                        const ReferenceFolders& references = ReferenceFolders());

} // namespace fotarium
