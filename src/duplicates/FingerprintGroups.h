// Pairs of near 64-bit fingerprints, found without comparing every pair, and
// groups formed from the pairs that a closer look confirmed.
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

// Groups from the pairs the closer look confirmed, of count pictures given
// in their order of priority (the one to keep first). Each picture not yet
// grouped, in that order, forms a group with every picture confirmed with it
// that is not grouped yet; groups do not chain. A picture confirmed with
// fewer than half as many as one of its partners is confirmed with waits
// until all others have had their turn: it is a near-miss leaning on a
// family (a burst frame taken for a copy of the original), which must not be
// kept while the original is tagged. Only groups of two or more are
// returned, each its kept picture first and then the others in order, in the
// order they were formed.
FlatLists groupConfirmedPairs(std::size_t count, const std::vector<std::pair<int, int>>& confirmed);

} // namespace fotarium
