#include "CatalogueTesting.h"

#include <sqlite3.h>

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

QStringList queryColumn(const QString& fileName, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(fileName.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    QStringList values;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        values << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            values << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

} // namespace fotarium::test
