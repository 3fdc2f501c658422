// "Same Content ?": records whose files hold exactly the same bytes as the
// file of an earlier record. Files are told apart by their length first,
// then by a hash of their first and last bytes, then by a 128-bit hash of
// all their bytes, so that most files are never read whole; a file is tagged
// only after its bytes were compared with the kept file's.
#pragma once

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

// The plan of tags: in each group of identical files, the first record in
// "DateTime, Name" order that is not tagged is kept (the first of a file
// that several records name, when there is one, since such a file is never
// tagged), and every record of another file is tagged, unless its file is
// named by another record too. A
// group tagged whole gets no new tag and is counted. Empty files are no
// pictures and form no group. Runs its reads on one thread per core.
TagPlan planSameContent(RecordInputs records, const SearchTools& tools);

} // namespace fotarium
