// The tag commands over the dataset: tagging repeated names, tagging one
// record, clearing tags, and removing tagged or listed records from the
// catalogue (the files stay on disk). Each walk visits every record once,
// even when the list is sorted by Tag and the walk changes tags.
#pragma once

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

// "Rem": clears every tag that is not empty. Returns how many it cleared.
int clearTags(Dataset& pix);

// "Clr Tag ": removes every record tagged exactly "y". Returns how many.
int removeTaggedRecords(Dataset& pix);

// "Clear": removes every record of the current list. Returns how many.
int removeListedRecords(Dataset& pix);

} // namespace fotarium
