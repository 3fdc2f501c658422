// One MyPics row as the dataset holds it: numbers inline, texts as numbers in
// the list's TextPool, and the per-field reading, writing and comparing that
// the dataset needs.
#pragma once

#include "catalogue/Dataset.h"
#include "catalogue/StoredDateTime.h"
#include "catalogue/TextPool.h"

#include <QString>

#include <array>
#include <optional>

class QCollator;

namespace fotarium {

class Statement;

inline bool isTextField(Field field) { return field == Field::Name || field == Field::Path || field == Field::Tag; }

struct CatalogueRow {
    qint64 Ref = 0;
    qint64 ID = 0;
    double Size = 0;
    StoredMoment DateTime = 0;
    std::array<TextId, 3> texts{}; // Name, Path and Tag
    quint8 nulls = 0x7f; // one bit per Field; a new row is all null

    bool isNull(Field field) const { return nulls & bit(field); }
    void setNull(Field field, bool null)
    {
        if (null)
            nulls |= bit(field);
        else
            nulls &= quint8(~bit(field));
    }
    static quint8 bit(Field field) { return quint8(1u << int(field)); }

    // The text of Name, Path or Tag, by its number.
    TextId& textId(Field field) { return texts[std::size_t(int(field) - int(Field::Name))]; }
    TextId textId(Field field) const { return texts[std::size_t(int(field) - int(Field::Name))]; }
};

QVariant valueOf(const CatalogueRow& row, Field field, const TextPool& texts); // null gives an invalid QVariant
QString textOf(const CatalogueRow& row, Field field, const TextPool& texts);   // as FieldValue::AsString gives it
bool sameValue(const CatalogueRow& a, const CatalogueRow& b, Field field, const TextPool& texts);
// Sort order of one field: null first; text by the collator, the rest by value.
int compareField(const CatalogueRow& a, const CatalogueRow& b, Field field, const TextPool& texts,
                 const QCollator& collator);
// Binds the field's value (NULL when null) as the statement's parameter `index`.
void bindField(Statement& statement, int index, const CatalogueRow& row, Field field, const TextPool& texts);

// Reads rows of a "SELECT *" over MyPics, their texts into a pool.
class RowReader {
public:
    // Finds the seven columns among the statement's; throws Error when one is missing.
    RowReader(const Statement& statement, TextPool& texts);
    CatalogueRow read(const Statement& statement);

    // Whether every row read so far can be put in the order of the list of
    // all records as SQLite orders it (see listOrder in RowOrder.h): each
    // Ref an integer, each Name and DateTime null or text in UTF-8, and
    // each DateTime in one of its stored forms.
    bool orderable() const { return orderable_; }
    // The stored form of the last row's DateTime: 0 for null, 1, 2 or 3 for
    // the date alone, to the second, to the millisecond.
    quint8 dateForm() const { return dateForm_; }

private:
    TextId intern(Field field, QByteArrayView utf8);

    std::array<int, FieldCount> columns_{};
    TextPool& texts_;
    // The last text of each text field: rows come in the order of the list
    // query, where one folder's pictures follow each other, so most Paths
    // equal the one before and need no look-up in the pool.
    std::array<std::optional<TextId>, 3> last_{};
    bool orderable_ = true;
    quint8 dateForm_ = 0;
};

} // namespace fotarium
