// "Similar ?": pictures that look the same at any size or quality. Joins the
// picture layer (fingerprints, the closer look at a pair) with the catalogue
// layer (the survey of files, the grouping of plain 64-bit values, the cache
// and the plan of tags).
#pragma once

#include "duplicates/KeepRules.h"
#include "duplicates/TagPlan.h"
#include "picture/PictureFingerprint.h"

#include <vector>

namespace fotarium {

class FingerprintCache;
struct WorkProgress;

// At most this many of the 64 bits differ between a picture and its copies.
// Chosen on real photos and their copies (make-similar-fixture.sh): re-saved,
// resized, turned by Exif, as PNG and brightened copies lie within 6 bits, a
// copy with 2 % of every border cut off within 10. Frames of one burst, black
// and white or recoloured versions may come as close as 0 bits: those are
// told apart by the closer look.
constexpr int SimilarThreshold = 10;

// Reads pictures for the search; tests count what it reads. A picture being
// read when the search is cancelled ends at once, with Error.
class PictureReader {
public:
    virtual ~PictureReader() = default;
    virtual EighthPicture read(const QString& file, const std::atomic<bool>& cancelled) const
    {
        return decodeEighth(file, &cancelled);
    }
};

// The plan of tags. Every pair of pictures whose fingerprints are within
// the threshold is given the closer look; groups are formed from the pairs
// it confirmed (groupConfirmedPairs), in the order of priority: below a
// reference folder first, then the most pixels, then the larger file, ties
// to the first in "DateTime, Name" order, and among pictures that tie but
// for that order, the name without a copy mark. In each group the kept
// picture stays untagged and the others are tagged, but for those below a
// reference folder. A group whose kept picture is tagged gets no new tag and
// is counted. Pictures that cannot be decoded, or are truncated or corrupt,
// count as unreadable and join no group. Runs its reads on one thread per core.
TagPlan planSimilar(RecordInputs records, const PictureReader& reader, FingerprintCache& cache, WorkProgress& progress,
                    const ReferenceFolders& references = ReferenceFolders());

} // namespace fotarium
