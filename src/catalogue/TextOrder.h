// Sorting a text pool's texts in a collation's order, for their ranks: the
// plain names by their characters' ranks, and the merge of two sorted lists.
#pragma once

#include "catalogue/TextPool.h"

#include <functional>
#include <memory>
#include <vector>

namespace fotarium {

class Collation;

// Texts in a collation's order; same[i] tells that texts[i] collates equal
// to texts[i - 1].
struct TextOrder {
    std::vector<TextId> texts;
    std::vector<quint8> same;
};

// Sorts texts that all have plain keys (Collation::hasPlainKey), with one
// collation for each thread it may use.
TextOrder orderPlainNames(std::vector<TextId> names, const TextPool& pool,
                          const std::vector<std::unique_ptr<Collation>>& collations);

// Sorts any texts by the collation's sort keys, with one collation for each
// thread it may use; `compare` is the collation's three-way comparison of
// two texts.
TextOrder orderByKeys(std::vector<TextId> texts, const TextPool& pool,
                      const std::vector<std::unique_ptr<Collation>>& collations,
                      const std::function<int(TextId, TextId)>& compare);

// The texts of both orders in one, by a three-way comparison of two texts.
TextOrder mergeTextOrders(TextOrder a, TextOrder b, const std::function<int(TextId, TextId)>& compare);

} // namespace fotarium
