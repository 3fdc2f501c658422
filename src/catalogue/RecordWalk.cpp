/*
 * Acts on chosen records while the list may shift under the walk. chooseRecords notes the Ref and
 * row of each, and forEachRecord makes them current one at a time before calling act, which gets
 * no argument and so finds its record through the dataset, as storeTag and removeRecord do. Both
 * of these report a failure through rethrowAs.
 */
#include "catalogue/RecordWalk.h"

#include "catalogue/Dataset.h"
#include "catalogue/SqliteError.h"

namespace fotarium {

bool isTagged(const Dataset& pix, int row)
{
    return pix.textAt(row, Field::Tag) == TagMark;
}

std::vector<ChosenRecord> chooseRecords(const Dataset& pix, const std::function<bool(int row)>& choose)
{
    std::vector<ChosenRecord> chosen;
    const int count = pix.RecordCount();
    for (int row = 0; row < count; ++row) {
        if (choose(row))
            chosen.push_back({pix.valueAt(row, Field::Ref).toLongLong(), row});
    }
    return chosen;
}

int forEachRecord(Dataset& pix, const std::vector<ChosenRecord>& chosen, const std::function<void()>& act)
{
    int visited = 0;
    int removed = 0;
    for (const ChosenRecord& record : chosen) {
        // With rows 2 and 5 chosen, removing the first makes removed 1, so the second is expected
        // at row 4.
        const int expected = record.row - removed;
        const QVariant ref = pix.valueAt(expected, Field::Ref);
        if (ref.isValid() && ref.toLongLong() == record.ref)
            pix.moveTo(expected);
        else if (!pix.Locate(record.ref))
            continue;
        // Counted on both sides of act, so that an edit leaves removed as it was and a deletion
        // raises it by one.
        const int listed = pix.RecordCount();
        act();
        removed += listed - pix.RecordCount();
        ++visited;
    }
    return visited;
}

void rethrowAs(const Error& error, const QString& message)
{
    if (const auto* sqlite = dynamic_cast<const SqliteError*>(&error))
        throw SqliteError(sqlite->code(), message);
    throw Error(message);
}

void storeTag(Dataset& pix, const QString& tag)
{
    pix.Edit();
    try {
        if (tag.isEmpty())
            pix.field(Field::Tag).Clear();
        else
            pix.field(Field::Tag).SetAsString(tag);
        pix.Post();
    } catch (const Error& error) {
        const QString file = recordFile(pix);
        pix.Cancel(); // nothing stays half-changed
        rethrowAs(error, QStringLiteral("The tag of %1 could not be stored: %2").arg(file, error.message()));
    }
}

void removeRecord(Dataset& pix)
{
    try {
        pix.Delete();
    } catch (const Error& error) {
        rethrowAs(error, QStringLiteral("The record of %1 could not be removed: %2").arg(recordFile(pix), error.message()));
    }
}

} // namespace fotarium
