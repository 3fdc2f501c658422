#include "catalogue/CatalogueCommands.h"

#include "catalogue/Dataset.h"

namespace fotarium {

qint64 FindMaxRef(Dataset& pix)
{
    pix.SetActive(true);
    pix.SetIndexFieldNames(QStringLiteral("Ref"));
    pix.Last();
    const qint64 maxRef = pix.field(Field::Ref).AsInteger();
    pix.SetIndexFieldNames(QStringLiteral("Name"));
    return maxRef;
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
