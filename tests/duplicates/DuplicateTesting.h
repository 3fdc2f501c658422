// Helpers of the duplicate-search tests: a reader that counts what it opens
// (and can act on an open), records over files of a temporary folder, and a
// search over a private cache.
#pragma once

#include "core/ParallelWork.h"
#include "duplicates/ContentHash.h"
#include "duplicates/FingerprintCache.h"
#include "duplicates/TagPlan.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <mutex>

namespace fotarium::test {

class CountingReader : public FileReader {
public:
    int open(const FileToOpen& file, FileIdentity& opened) const override;
    int opensOf(const QString& path) const;
    void clear();
    std::function<void(const QString& path)> onOpen; // runs before the open

private:
    mutable std::mutex lock_;
    mutable QHash<QString, int> opens_;
};

// A record of a file, dated on the given day of 2001.
RecordInput record(qint64 ref, const QString& file, int day, bool tagged = false);

// The Refs the plan tags, sorted.
QList<qint64> plannedRefs(const TagPlan& plan);

// Bytes that look random, the same for the same seed.
QByteArray noise(int size, quint32 seed);

} // namespace fotarium::test
