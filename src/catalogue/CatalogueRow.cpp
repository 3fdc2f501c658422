/*
 * Moves single fields of a row between SQLite, memory and the screen. RowReader maps the query's
 * columns once, then builds each row from a statement, interning texts in the pool and clearing
 * the null bit of each field it could read. The free functions take such a row with the same pool,
 * since its text numbers mean nothing without it, and look at the null bit before the value. While
 * reading, RowReader also notes whether the values allow SQLite's order to be reproduced, and in
 * which form the last DateTime was stored.
 */
#include "catalogue/CatalogueRow.h"

#include "catalogue/Statement.h"
#include "core/DateTimeText.h"
#include "core/Error.h"

namespace fotarium {

namespace {

template <typename T>
int compareValues(T a, T b)
{
    // Compares instead of subtracting, as the difference of two qint64 values can overflow.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

QVariant valueOf(const CatalogueRow& row, Field field, const TextPool& texts)
{
    if (row.isNull(field))
        return {};
    switch (field) {
    case Field::Ref: return QVariant(row.Ref);
    case Field::ID: return QVariant(row.ID);
    case Field::Size: return QVariant(row.Size);
    case Field::DateTime: return QVariant(dateTimeOf(row.DateTime));
    // Leaves Name, Path and Tag. The other fields must have cases of their own above, because
    // textId() would index outside the texts array for them.
    default: return QVariant(texts.text(row.textId(field)));
    }
}

QString textOf(const CatalogueRow& row, Field field, const TextPool& texts)
{
    if (row.isNull(field))
        return {};
    switch (field) {
    case Field::Ref: return QString::number(row.Ref);
    case Field::ID: return QString::number(row.ID);
    // Gives the fewest digits that read back as the same double, so 0.1 shows as "0.1".
    case Field::Size: return QString::number(row.Size, 'g', QLocale::FloatingPointShortest);
    case Field::DateTime: return displayDateTime(dateTimeOf(row.DateTime));
    default: return texts.text(row.textId(field));
    }
}

bool sameValue(const CatalogueRow& a, const CatalogueRow& b, Field field, const TextPool& texts)
{
    // Two nulls are the same value; a null and a set value never are, whatever number lies in the
    // null field's member.
    if (a.isNull(field) || b.isNull(field))
        return a.isNull(field) == b.isNull(field);
    switch (field) {
    case Field::Ref: return a.Ref == b.Ref;
    case Field::ID: return a.ID == b.ID;
    case Field::Size: return a.Size == b.Size;
    case Field::DateTime: return a.DateTime == b.DateTime;
    // Bytes that are no valid UTF-8 make a number of their own, yet read
    // as the same text as their valid form.
    default: return a.textId(field) == b.textId(field) || texts.text(a.textId(field)) == texts.text(b.textId(field));
    }
}

int compareField(const CatalogueRow& a, const CatalogueRow& b, Field field, const TextPool& texts,
                 const QCollator& collator)
{
    // Compares "is set" flags: a null against a set value is false against true, which gives -1
    // and puts the null first; two nulls give 0.
    if (a.isNull(field) || b.isNull(field))
        return compareValues(!a.isNull(field), !b.isNull(field));
    switch (field) {
    case Field::Ref: return compareValues(a.Ref, b.Ref);
    case Field::ID: return compareValues(a.ID, b.ID);
    case Field::Size: return compareValues(a.Size, b.Size);
    case Field::DateTime: return compareValues(a.DateTime, b.DateTime);
    default:
        return texts.compare(a.textId(field), b.textId(field), collator);
    }
}

void bindField(Statement& statement, int index, const CatalogueRow& row, Field field, const TextPool& texts)
{
    if (row.isNull(field)) {
        statement.bindNull(index);
        return;
    }
    switch (field) {
    case Field::Ref: statement.bind(index, row.Ref); break;
    case Field::ID: statement.bind(index, row.ID); break;
    case Field::Size: statement.bind(index, row.Size); break;
    case Field::DateTime: statement.bind(index, storedMomentText(row.DateTime)); break;
    default: statement.bind(index, texts.text(row.textId(field))); break;
    }
}

RowReader::RowReader(const Statement& statement, TextPool& texts) : texts_(texts)
{
    // -1 marks a field whose column has not been found. When a name occurs twice among the
    // columns, the first one stays.
    columns_.fill(-1);
    for (int column = 0; column < statement.columnCount(); ++column) {
        if (const auto field = fieldFromName(statement.columnName(column)); field && columns_[size_t(*field)] < 0)
            columns_[size_t(*field)] = column;
    }
    for (int i = 0; i < FieldCount; ++i) {
        if (columns_[size_t(i)] < 0)
            throw Error(QStringLiteral("The list query gives no column %1.").arg(fieldName(Field(i))));
    }
}

TextId RowReader::intern(Field field, QByteArrayView utf8)
{
    // A reference into last_, so the assignment below is remembered for the next row. Name, Path
    // and Tag use slots 0, 1 and 2.
    std::optional<TextId>& last = last_[std::size_t(int(field) - int(Field::Name))];
    if (!last || texts_.utf8(*last).view() != utf8)
        last = texts_.intern(utf8);
    return *last;
}

CatalogueRow RowReader::read(const Statement& statement)
{
    CatalogueRow row;
    // Cleared for each row, so a null or unreadable DateTime does not keep the form of the row
    // before.
    dateForm_ = 0;
    for (int i = 0; i < FieldCount; ++i) {
        const Field field = Field(i);
        const int column = columns_[size_t(i)];
        if (statement.isNull(column)) {
            if (field == Field::Ref)
                orderable_ = false;
            continue;
        }
        // One such value settles it for the whole reader, as orderable_ is never set back to true.
        // A null Name or DateTime has already been passed over and does no harm.
        if ((field == Field::Ref && !statement.isInteger(column))
            || ((field == Field::Name || field == Field::DateTime) && !statement.isText(column)))
            orderable_ = false;
        switch (field) {
        case Field::Ref: row.Ref = statement.int64At(column); break;
        case Field::ID: row.ID = statement.int64At(column); break;
        case Field::Size: row.Size = statement.doubleAt(column); break;
        case Field::Name:
        case Field::Path:
        case Field::Tag: row.textId(field) = intern(field, statement.bytesAt(column)); break;
        case Field::DateTime: {
            // A text in neither stored form reads as null; the row keeps it
            // untouched unless the field is changed.
            const QByteArrayView text = statement.bytesAt(column);
            const auto moment = parseStoredMoment(text);
            if (!moment) {
                orderable_ = false;
                // Continues the field loop, skipping the setNull below, so DateTime stays null.
                continue;
            }
            row.DateTime = *moment;
            // The length tells the accepted forms apart: 10 bytes are the date alone, 19 reach the
            // second, and the remaining form has milliseconds.
            dateForm_ = text.size() == 10 ? 1 : (text.size() == 19 ? 2 : 3);
            break;
        }
        }
        // Reached only once a value has been stored. A new row starts at 0x7f, all null; clearing
        // bit 2, for example, leaves 0x7b.
        row.setNull(field, false);
    }
    return row;
}

} // namespace fotarium
