/*
 * Opens the fixture's dataset with a given query and sort key, and collects a dataset's Refs by
 * row without moving its current record.
 */
#include "CatalogueTesting.h"

namespace fotarium::test {

void CatalogueFixture::open(const QString& sql, const QString& sortKey)
{
    pix.SetSql(sql);
    pix.SetIndexFieldNames(sortKey);
    pix.Open();
}

std::vector<qint64> listedRefs(const Dataset& pix)
{
    std::vector<qint64> refs;
    for (int row = 0; row < pix.RecordCount(); ++row)
        refs.push_back(pix.valueAt(row, Field::Ref).toLongLong());
    return refs;
}

} // namespace fotarium::test
