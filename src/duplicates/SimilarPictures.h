// "Similar ?": pictures that look the same at any size or quality. Joins the
// picture layer (fingerprints, the closer look at a pair) with the catalogue
// layer (the survey of files, the grouping of plain 64-bit values, the cache
// and the plan of tags).
#pragma once

#include "duplicates/TagPlan.h"
#include "picture/PictureFingerprint.h"

#include <vector>

namespace fotarium {

class FingerprintCache;
struct WorkProgress;

// At most this many of the 64 bits differ between a picture and its copies.
// Chosen on pictures saved again, at half size, at quality 25, turned by
// Exif and as PNG (at most 4 bits apart) and on frames of one burst, which
// may come as close as 0 bits: those are told apart by the closer look.
constexpr int SimilarThreshold = 6;

// Reads pictures for the search; tests count what it reads.
class PictureReader {
public:
    virtual ~PictureReader() = default;
    virtual EighthPicture read(const QString& file) const { return decodeEighth(file); }
};

// The plan of tags: within each group (the picture with the most pixels, ties
// to the first in "DateTime, Name" order, and every picture not yet grouped
// whose fingerprint is within the threshold of its), the kept picture stays
// untagged, and each other is tagged once the closer look confirmed it. A
// group whose kept picture is tagged gets no new tag and is counted.
// Pictures that cannot be decoded, or are truncated or corrupt, count as
// unreadable. Runs its reads on one thread per core.
TagPlan planSimilar(RecordInputs records, const PictureReader& reader, FingerprintCache& cache, WorkProgress& progress);

} // namespace fotarium
