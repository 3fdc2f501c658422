// The tag commands over the dataset: tagging repeated names, tagging one
// record, clearing tags, and removing tagged or listed records from the
// catalogue (the files stay on disk). Each walk visits every record once,
// even when the list is sorted by Tag and the walk changes tags.
#pragma once

#include <QString>

namespace fotarium {

class Dataset;

// "Same ? ": lists all records (for tagging) and tags each record whose Name
// equals the Name of the record before it in the dataset's order, letter case
// included. Writes nothing else and clears no tag. Returns how many records
// it tagged.
int tagRepeatedNames(Dataset& pix);

// "Tag": tags the current record. False, changing nothing, when the dataset
// holds no record.
bool tagCurrentRecord(Dataset& pix);

// "Untag": clears the current record's Tag, whatever it holds, as "Rem"
// clears it. False, changing nothing, when the dataset holds no record.
bool untagCurrentRecord(Dataset& pix);

// Stores one record's Tag ("y", or none) by its Ref, in one committed change,
// whether or not the record is listed, and shows it in the list where it is,
// without moving the current record. The catalogue is written even when the
// list shows that Tag already: another program may have changed it. False
// when the catalogue holds no record with that Ref; throws Error naming the
// record when the change cannot be stored.
bool storeTagByRef(Dataset& pix, qint64 ref, const QString& tag);

// "Rem": clears every tag that is not empty. Returns how many it cleared.
int clearTags(Dataset& pix);

// "Clr Tag ": removes every record tagged exactly "y". Returns how many.
int removeTaggedRecords(Dataset& pix);

// "Clear": removes every record of the current list. Returns how many.
int removeListedRecords(Dataset& pix);

} // namespace fotarium
