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

// Opens the list if it is closed, sorts by "Ref", takes the last record's Ref
// (0 for an empty list), then leaves the sort key at "Name".
qint64 FindMaxRef(Dataset& pix);

// For BeforePost: a record without a Ref gets ++maxRef. Throws Error, and
// leaves maxRef, when that is beyond the 32-bit range of Ref.
void assignKey(Dataset& pix, qint64& maxRef);

// Walks the whole list from the first record with the controls frozen.
// Afterwards the last record is current and Eof() is true.
RecordCounts countRecords(Dataset& pix);

// Closes the list, sets its query (one of ListQuery's) and opens it.
void openList(Dataset& pix, const QString& sql);

} // namespace fotarium
