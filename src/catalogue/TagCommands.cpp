/*
 * Carries out the tag and removal commands on the dataset. The commands over many records first
 * choose them by row and only then change them through forEachRecord, so that a change cannot
 * alter the choice. storeTag and removeRecord take no record and act on the current one, while
 * storeTagByRef writes to the database directly by Ref.
 */
#include "catalogue/TagCommands.h"

#include "catalogue/CatalogueCommands.h"
#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/Statement.h"
#include "core/Error.h"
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
        // Row 0 has no predecessor, and without the first test an empty name there would match the
        // empty previousName. A tagged row is passed over but still hands on its name: of three
        // equal names with the second tagged, only the third is chosen.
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

bool untagCurrentRecord(Dataset& pix)
{
    if (pix.RecordCount() == 0)
        return false;
    // A record without a tag is not written, yet the command still counts as done.
    if (!pix.field(Field::Tag).AsString().isEmpty())
        storeTag(pix, QString());
    return true;
}

bool storeTagByRef(Dataset& pix, qint64 ref, const QString& tag)
{
    Database& db = pix.database();
    int changed = 0;
    try {
        Statement& update = db.cached(QStringLiteral("UPDATE MyPics SET Tag = ?1 WHERE Ref = ?2"));
        // An empty tag becomes a null string, which bind stores as NULL.
        update.bind(1, tag.isEmpty() ? QString() : tag);
        update.bind(2, ref);
        changed = update.run();
    } catch (const Error& error) {
        rethrowAs(error, QStringLiteral("The tag of the record with Ref %1 could not be stored in the catalogue %2: %3")
                             .arg(ref)
                             .arg(db.fileName(), error.message()));
    }
    // No changed row means that no record has this Ref, and the list is then left as it is. The
    // list follows only after the catalogue has taken the change.
    if (changed != 1)
        return false;
    if (pix.Active())
        pix.showStoredTag(ref, tag);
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
