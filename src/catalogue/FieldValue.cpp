/*
 * Reads and writes one field of the dataset's current record as text, whole number, floating point
 * number or date. The getters ask for the current record at every call and give an empty or zero
 * value when there is none. The setters take the row from recordToChange, convert the value, and
 * end with recordChanged; a conversion that throws leaves before that last call. A type the field
 * cannot hold ends in an Error from cannot.
 */
#include "catalogue/CatalogueRow.h"
#include "catalogue/Dataset.h"

#include "core/Error.h"

#include <cmath>
#include <limits>

namespace fotarium {

namespace {

// Never returns, which is why the switch cases that call it need no break and AsDateTime can end
// on it.
[[noreturn]] void cannot(Field field, const char* as)
{
    throw Error(QStringLiteral("Field '%1' cannot be used as %2.").arg(fieldName(field), QLatin1String(as)));
}

// Spaces around the number are allowed, but the rest must be a whole number: " 42 " gives 42,
// while "4.5" and empty text throw.
qint64 integerFromText(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(quoted(text)));
    return value;
}

double floatFromText(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(quoted(text)));
    return value;
}

QDateTime dateTimeFromText(const QString& text)
{
    const auto moment = parseStoredDateTime(text.trimmed());
    if (!moment)
        throw Error(QStringLiteral("'%1' is not a valid date and time").arg(quoted(text)));
    return *moment;
}

// The range check comes before any assignment, so a refused key leaves the row as it was.
void setInteger(CatalogueRow& row, Field field, qint64 value, TextPool& texts)
{
    // The keys are 32-bit integers in the catalogue's design: a larger one
    // would be stored out of range or wrap to a negative number elsewhere.
    if ((field == Field::Ref || field == Field::ID)
        && (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()))
        throw Error(QStringLiteral("Cannot give field '%1' the value %2: it holds whole numbers from %3 to %4.")
                        .arg(fieldName(field))
                        .arg(value)
                        .arg(std::numeric_limits<qint32>::min())
                        .arg(std::numeric_limits<qint32>::max()));
    switch (field) {
    case Field::Ref: row.Ref = value; break;
    case Field::ID: row.ID = value; break;
    case Field::Size: row.Size = double(value); break;
    case Field::DateTime: cannot(field, "an integer");
    // The text fields take the number as decimal digits.
    default: row.textId(field) = texts.intern(QString::number(value)); break;
    }
    row.setNull(field, false);
}

void setFloat(CatalogueRow& row, Field field, double value, TextPool& texts)
{
    switch (field) {
    case Field::Ref:
    // Rounds halves away from zero, so 2.5 becomes 3. Going through setInteger applies the range
    // check of the keys, and it clears the null mark too, hence the return.
    case Field::ID: setInteger(row, field, std::llround(value), texts); return;
    case Field::Size: row.Size = value; break;
    case Field::DateTime: cannot(field, "a floating point value");
    // The shortest digits that read back as the same double: 0.1 is stored as "0.1".
    default: row.textId(field) = texts.intern(QString::number(value, 'g', QLocale::FloatingPointShortest)); break;
    }
    row.setNull(field, false);
}

void setDateTime(CatalogueRow& row, Field field, const QDateTime& value)
{
    if (field != Field::DateTime)
        cannot(field, "a date and time");
    // An invalid date is a way to write null; the stored moment is then set to 0.
    row.setNull(field, !value.isValid());
    row.DateTime = value.isValid() ? storedMoment(value) : 0;
}

} // namespace

QString FieldValue::AsString() const
{
    const CatalogueRow* row = dataset_.currentRecord();
    return row ? textOf(*row, field_, dataset_.texts()) : QString();
}

// No record and a null field both give 0, so only IsNull tells them from a stored 0. Text that is
// empty but not null throws, since it is no number.
qint64 FieldValue::AsInteger() const
{
    const CatalogueRow* row = dataset_.currentRecord();
    if (!row || row->isNull(field_))
        return 0;
    switch (field_) {
    case Field::Ref: return row->Ref;
    case Field::ID: return row->ID;
    // Size is held as a double: 1536.5 reads as 1537 here and unrounded through AsFloat.
    case Field::Size: return std::llround(row->Size);
    case Field::DateTime: cannot(field_, "an integer");
    default: return integerFromText(textOf(*row, field_, dataset_.texts()));
    }
}

double FieldValue::AsFloat() const
{
    const CatalogueRow* row = dataset_.currentRecord();
    if (!row || row->isNull(field_))
        return 0;
    switch (field_) {
    case Field::Ref: return double(row->Ref);
    case Field::ID: return double(row->ID);
    case Field::Size: return row->Size;
    case Field::DateTime: cannot(field_, "a floating point value");
    default: return floatFromText(textOf(*row, field_, dataset_.texts()));
    }
}

QDateTime FieldValue::AsDateTime() const
{
    const CatalogueRow* row = dataset_.currentRecord();
    if (!row || row->isNull(field_))
        return {};
    if (field_ == Field::DateTime)
        return dateTimeOf(row->DateTime);
    if (isTextField(field_))
        return dateTimeFromText(textOf(*row, field_, dataset_.texts()));
    // Reached by Ref, ID and Size, when they are not null.
    cannot(field_, "a date and time");
}

bool FieldValue::IsNull() const
{
    const CatalogueRow* row = dataset_.currentRecord();
    return !row || row->isNull(field_);
}

void FieldValue::SetAsString(const QString& value)
{
    CatalogueRow& row = dataset_.recordToChange(field_);
    // Empty text is a value for a text field, which does not become null by it. For the other
    // fields blank text means null, as it could not be converted.
    if (isTextField(field_)) {
        row.textId(field_) = dataset_.texts().intern(value);
        row.setNull(field_, false);
    } else if (value.trimmed().isEmpty()) {
        row.setNull(field_, true);
    } else if (field_ == Field::DateTime) {
        setDateTime(row, field_, dateTimeFromText(value));
    } else if (field_ == Field::Size) {
        // Converted as a floating point number so that a fraction typed for Size is kept.
        setFloat(row, field_, floatFromText(value), dataset_.texts());
    } else {
        setInteger(row, field_, integerFromText(value), dataset_.texts());
    }
    dataset_.recordChanged();
}

void FieldValue::SetAsInteger(qint64 value)
{
    setInteger(dataset_.recordToChange(field_), field_, value, dataset_.texts());
    dataset_.recordChanged();
}

void FieldValue::SetAsFloat(double value)
{
    setFloat(dataset_.recordToChange(field_), field_, value, dataset_.texts());
    dataset_.recordChanged();
}

void FieldValue::SetAsDateTime(const QDateTime& value)
{
    setDateTime(dataset_.recordToChange(field_), field_, value);
    dataset_.recordChanged();
}

void FieldValue::Clear()
{
    CatalogueRow& row = dataset_.recordToChange(field_);
    row.setNull(field_, true);
    // A text field also gives up its text id. The others keep their old value behind the null
    // mark, which the number and date getters check first.
    if (isTextField(field_))
        row.textId(field_) = 0;
    dataset_.recordChanged();
}

// Path and Name are joined without a separator, so Path must end with its own: "/photos/" and
// "a.jpg" give "/photos/a.jpg".
QString recordFile(Dataset& pix)
{
    return pix.field(Field::Path).AsString() + pix.field(Field::Name).AsString();
}

} // namespace fotarium
