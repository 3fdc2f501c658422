/*
 * Finds keys, hands them out and counts or reopens the list, all through the caller's Dataset.
 * FindMaxRef gives the number that assignKey counts up from, and it leaves the list sorted by
 * Name, the order lastRefByName relies on. No state is kept here: the running maximum belongs to
 * the caller.
 */
#include "catalogue/CatalogueCommands.h"

#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/Statement.h"

#include <algorithm>

namespace fotarium {

qint64 FindMaxRef(Dataset& pix)
{
    pix.SetActive(true);
    qint64 maxRef = 0;
    {
        Statement& highest = pix.database().cached(QStringLiteral("SELECT max(Ref) FROM MyPics"));
        StatementReset resetAfter(highest);
        // max() over an empty table still yields one row, holding NULL, so the null check keeps 0.
        if (highest.step() && !highest.isNull(0))
            maxRef = highest.int64At(0);
    }
    pix.SetIndexFieldNames(QStringLiteral("Name"));
    return maxRef;
}

qint64 lastRefByName(const Dataset& pix)
{
    int row = pix.RecordCount() - 1;
    if (row < 0)
        return 0;
    const QString name = pix.textAt(row, Field::Name);
    qint64 lastRef = pix.valueAt(row, Field::Ref).toLongLong();
    // With last rows (B, 7), (C, 9), (C, 4) it starts from 4, takes 9 and stops at B.
    while (--row >= 0 && pix.textAt(row, Field::Name) == name)
        lastRef = std::max(lastRef, pix.valueAt(row, Field::Ref).toLongLong());
    return lastRef;
}

void assignKey(Dataset& pix, qint64& maxRef)
{
    FieldValue ref = pix.field(Field::Ref);
    if (ref.IsNull()) {
        // Taken only once the field has it: a key out of range is refused.
        ref.SetAsInteger(maxRef + 1);
        ++maxRef;
    }
}

RecordCounts countRecords(Dataset& pix)
{
    pix.First();
    FrozenControls frozen(pix);
    RecordCounts counts;
    while (!pix.Eof()) {
        if (pix.field(Field::Tag).AsString() == QLatin1String("y"))
            ++counts.tagged;
        pix.Next();
    }
    counts.records = pix.RecordCount();
    return counts;
}

void openList(Dataset& pix, const QString& sql)
{
    pix.Close();
    pix.SetSql(sql);
    pix.Open();
}

} // namespace fotarium
