// Groups of near 64-bit fingerprints, found without comparing every pair.
// Two fingerprints within t differing bits, cut into four 16-bit quarters,
// agree within t / 4 bits on at least one quarter; so the pairs are found by
// sorting the fingerprints on each quarter in turn and comparing only those
// whose quarters lie that close.
#pragma once

#include "duplicates/FlatLists.h"

#include <QtGlobal>

#include <atomic>
#include <utility>
#include <vector>

namespace fotarium {

// Every pair (i < j) of fingerprints at most threshold bits apart, once.
// Stops early, with what it found, when cancelled is set.
std::vector<std::pair<int, int>> nearPairs(const std::vector<quint64>& prints, int threshold,
                                           const std::atomic<bool>& cancelled);

// Walks the fingerprints in their order, which is the order of priority,
// the one to keep first; each one not yet grouped forms a group with every
// fingerprint within threshold of it that is not grouped yet. Groups do not
// chain: a member's own neighbours do not join. Only groups of two or more
// are returned, each its kept fingerprint first and then the others in
// order, in the order of their kept fingerprints.
FlatLists groupFingerprints(const std::vector<quint64>& prints, int threshold, const std::atomic<bool>& cancelled);

} // namespace fotarium
