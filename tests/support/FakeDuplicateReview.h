// The review of duplicates held in memory, for the window's tests and
// benchmark: groups and records as a test sets them, every change recorded,
// and a change that fails on demand as a full catalogue would.
#pragma once

#include "core/Error.h"
#include "duplicates/DuplicateReview.h"

#include <QStringList>

#include <map>
#include <vector>

namespace fotarium::test {

class FakeDuplicateReview : public DuplicateReview {
public:
    QString problemText;
    std::vector<ReviewGroup> groupList;
    std::map<qint64, std::vector<qint64>> members; // each group's refs, the kept one first
    std::map<qint64, ReviewRecord> byRef;
    QStringList calls;       // "keep 1 12", "tag 12", "untag 12", in order
    int changesBeforeFailure = -1; // that many records change, then the next fails; -1: never
    int recordsRead = 0;

    // Adds a group of these records, the first kept; its line is made from them.
    void addGroup(qint64 id, SearchKind search, const std::vector<ReviewRecord>& records)
    {
        ReviewGroup group;
        group.id = id;
        group.search = search;
        group.keptName = records.front().file.section(QLatin1Char('/'), -1);
        group.keptFolder = records.front().file.section(QLatin1Char('/'), 0, -2);
        group.pictures = int(records.size());
        for (const ReviewRecord& record : records) {
            byRef[record.ref] = record;
            members[id].push_back(record.ref);
            if (record.tagged)
                group.freedBytes += record.sizeAtSearch;
        }
        groupList.push_back(group);
    }

    QString problem() const override { return problemText; }
    const std::vector<ReviewGroup>& groups() const override { return groupList; }
    std::vector<ReviewRecord> records(qint64 group) override
    {
        ++recordsRead;
        std::vector<ReviewRecord> result;
        for (const qint64 ref : members[group])
            result.push_back(byRef.at(ref));
        return result;
    }
    void keep(qint64 group, qint64 ref) override
    {
        calls << QStringLiteral("keep %1 %2").arg(group).arg(ref);
        for (const qint64 other : members.at(group)) {
            ReviewRecord& record = byRef.at(other);
            if (record.state != RecordState::Deleted)
                store(record, other != ref && !record.underReference);
        }
    }
    void setTagged(qint64 ref, bool tagged) override
    {
        calls << QStringLiteral("%1 %2").arg(tagged ? QStringLiteral("tag") : QStringLiteral("untag")).arg(ref);
        store(byRef.at(ref), tagged);
    }

private:
    void store(ReviewRecord& record, bool tagged)
    {
        if (changesBeforeFailure == 0)
            throw Error(QStringLiteral("The catalogue is read-only; the tag of %1 was not stored.").arg(record.file));
        if (changesBeforeFailure > 0)
            --changesBeforeFailure;
        record.tagged = tagged;
    }
};

} // namespace fotarium::test
