// The catalogue commands that stand directly on the dataset Pix: the highest
// key, key assignment before a post, the record and tag counts, and opening
// a list ("All", "Tagged ").
#pragma once

#include <QString>

namespace fotarium {

class Dataset;

struct RecordCounts {
    int tagged = 0;  // records whose Tag is exactly "y"
    int records = 0; // RecordCount
};

// Opens the list if it is closed and sets the sort key "Name". Returns the
// highest Ref in the catalogue (0 for an empty one), asked of SQLite, which
// finds it at the end of the key's index instead of sorting the list by Ref.
qint64 FindMaxRef(Dataset& pix);

// LastRef: the Ref of the last record of the list in Name order and, among
// records of that same Name, the larger Ref (0 for an empty list). The list
// must be sorted by "Name".
qint64 lastRefByName(const Dataset& pix);

// For BeforePost: a record without a Ref gets ++maxRef. Throws Error, and
// leaves maxRef, when that is beyond the 32-bit range of Ref.
void assignKey(Dataset& pix, qint64& maxRef);

// Walks the whole list from the first record with the controls frozen.
// Afterwards the last record is current and Eof() is true.
RecordCounts countRecords(Dataset& pix);

// Closes the list, sets its query (one of ListQuery's) and opens it.
void openList(Dataset& pix, const QString& sql);

} // namespace fotarium
