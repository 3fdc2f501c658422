// The tree both "Same Content ?" benchmarks search: files of random bytes,
// a fifth of them sharing their length with another, a tenth exact copies
// (two of each original), in 100 folders.
#pragma once

#include "duplicates/RecordInputs.h"

#include <QStringList>

#include <vector>

namespace fotarium::bench {

struct ContentTree {
    std::vector<RecordInput> records; // one a file, Name the path below the root
    QStringList sharedSizeAndHead;    // originals and their copies
    QStringList copyPairs;            // copy, original, ...
};

// Makes count files under root (made if missing), the same for the same count.
ContentTree makeContentTree(const QString& root, int count);

// Writes the bytes to a new file; throws when it cannot.
void writeFile(const QString& name, const char* bytes, qint64 size);

} // namespace fotarium::bench
