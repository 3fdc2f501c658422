#include "catalogue/TagCommands.h"

#include "catalogue/CatalogueCommands.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"
#include "catalogue/RecordWalk.h"

namespace fotarium {

int tagRepeatedNames(Dataset& pix)
{
    openList(pix, ListQuery::ForTagging);
    FrozenControls frozen(pix);
    QString previousName;
    const std::vector<ChosenRecord> chosen = chooseRecords(pix, [&](int row) {
        QString name = pix.textAt(row, Field::Name);
        const bool repeated = row > 0 && name == previousName && !isTagged(pix, row);
        previousName = std::move(name);
        return repeated;
    });
    return forEachRecord(pix, chosen, [&] { storeTag(pix, TagMark); });
}

bool tagCurrentRecord(Dataset& pix)
{
    if (pix.RecordCount() == 0)
        return false;
    storeTag(pix, TagMark);
    return true;
}

int clearTags(Dataset& pix)
{
    FrozenControls frozen(pix);
    const std::vector<ChosenRecord> chosen = chooseRecords(pix, [&](int row) { return !pix.textAt(row, Field::Tag).isEmpty(); });
    return forEachRecord(pix, chosen, [&] { storeTag(pix, QString()); });
}

int removeTaggedRecords(Dataset& pix)
{
    FrozenControls frozen(pix);
    const std::vector<ChosenRecord> chosen = chooseRecords(pix, [&](int row) { return isTagged(pix, row); });
    return forEachRecord(pix, chosen, [&] { removeRecord(pix); });
}

int removeListedRecords(Dataset& pix)
{
    FrozenControls frozen(pix);
    const std::vector<ChosenRecord> chosen = chooseRecords(pix, [](int) { return true; });
    return forEachRecord(pix, chosen, [&] { removeRecord(pix); });
}

} // namespace fotarium
