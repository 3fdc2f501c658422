/*
 * Gives the duplicate-search tests their records, repeatable file contents and a reader that still
 * opens real files through FileReader. The reader's counts sit behind one mutex, so opens from
 * several threads add up.
 */
#include "DuplicateTesting.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace fotarium::test {

int CountingReader::open(const FileToOpen& file, FileIdentity& opened) const
{
    if (onOpen)
        onOpen(file.path);
    {
        // Held for the count alone: onOpen has already run, so it may call opensOf() or clear()
        // without a deadlock, and the real open follows unlocked. A failed open is counted too.
        const std::lock_guard guard(lock_);
        ++opens_[file.path];
    }
    return FileReader::open(file, opened);
}

int CountingReader::opensOf(const QString& path) const
{
    const std::lock_guard guard(lock_);
    return opens_.value(path);
}

void CountingReader::clear()
{
    const std::lock_guard guard(lock_);
    opens_.clear();
}

RecordInput record(qint64 ref, const QString& file, int day, bool tagged)
{
    return {ref, file, QDateTime(QDate(2001, 1, day), QTime(12, 0)), QFileInfo(file).fileName(), tagged};
}

QList<qint64> plannedRefs(const TagPlan& plan)
{
    QList<qint64> refs;
    for (std::size_t group = 0; group < plan.groupCount(); ++group) {
        for (const PlannedRecord& planned : plan.toTag(group))
            refs.append(planned.ref);
    }
    // Sorted so that tests need not depend on the order of groups.
    std::sort(refs.begin(), refs.end());
    return refs;
}

QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

} // namespace fotarium::test
