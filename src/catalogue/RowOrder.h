// The order in which the dataset presents its rows: by the sort key's fields,
// and among equal keys in the order in which the query returned the rows.
// Orders are vectors of row indices; the rows themselves never move.
#pragma once

#include "catalogue/CatalogueRow.h"

#include <vector>

class QCollator;

namespace fotarium {

// "Ref;Name" style field names, matched without regard to case; an empty text
// gives no fields. Throws Error naming an unknown field.
std::vector<Field> parseSortKey(const QString& names);

// The rows of a list and the texts they hold, with the order of their texts.
struct RowSet {
    const LargeVector<CatalogueRow>& rows;
    const TextPool& texts;
    const QCollator& collator;
};

// Sorts `order` by the key. The row index stands for the query's order, so
// equal keys keep it. Texts compare by their kept collation ranks.
void sortRows(LargeVector<int>& order, const RowSet& set, const std::vector<Field>& key);

// Whether row a comes before row b: by the key, then in the query's order.
bool rowBefore(const RowSet& set, int a, int b, const std::vector<Field>& key);

// Puts the rows order[sorted..end) (new rows, in the order they were added,
// after every row of the sorted front) into their places: the same order as
// inserting each one where it belongs, at the cost of one sort and one merge.
void mergeAppended(LargeVector<int>& order, std::size_t sorted, std::size_t end, const RowSet& set,
                   const std::vector<Field>& key);

// The order of ListQuery::AllRecords ("Order By DateTime,Name,Ref") as SQLite
// gives it, for rows read in the table's order that a RowReader found
// orderable, with the stored form of each one's DateTime: nulls first; a
// DateTime by its moment and then its form (a text that begins a longer one
// comes first, and the same moment in the same form is the same text); a
// Name by its bytes, a shorter one first on a common start; a Ref, unique,
// as a number. Gives the row indices in that order.
LargeVector<int> allRecordsOrder(const LargeVector<CatalogueRow>& rows, const std::vector<quint8>& dateForms,
                                 const TextPool& texts);

// Where row `rowIndex` belongs in `order` (which must not hold it), by binary search.
std::size_t insertPosition(const LargeVector<int>& order, const RowSet& set, int rowIndex, const std::vector<Field>& key);

} // namespace fotarium
