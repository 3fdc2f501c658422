/*
 * Hashes a file's two times together with XXH3.
 */
#include "duplicates/FileIdentity.h"

#include <xxhash.h>

#include <array>

namespace fotarium {

quint64 timesDigest(qint64 modifiedNs, qint64 changedNs)
{
    // Sixteen bytes without padding, so equal times hash equally.
    const std::array<qint64, 2> times{modifiedNs, changedNs};
    return XXH3_64bits(times.data(), sizeof times);
}

} // namespace fotarium
