// One MyPics row as the dataset holds it: compact, with repeated texts shared,
// and the per-field reading, writing and comparing that the dataset needs.
#pragma once

#include "catalogue/Dataset.h"
#include "catalogue/StoredDateTime.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>

class QCollator;

namespace fotarium {

class Statement;

struct CatalogueRow {
    qint64 Ref = 0;
    qint64 ID = 0;
    double Size = 0;
    StoredMoment DateTime = 0;
    QString Name;
    QString Path;
    QString Tag;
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

    // The text of Name, Path or Tag.
    QString& text(Field field) { return field == Field::Name ? Name : (field == Field::Path ? Path : Tag); }
    const QString& text(Field field) const { return const_cast<CatalogueRow*>(this)->text(field); }
};

inline bool isTextField(Field field) { return field == Field::Name || field == Field::Path || field == Field::Tag; }

QVariant valueOf(const CatalogueRow& row, Field field); // null gives an invalid QVariant
QString textOf(const CatalogueRow& row, Field field);   // as FieldValue::AsString gives it
bool sameValue(const CatalogueRow& a, const CatalogueRow& b, Field field);
// Sort order of one field: null first; text by the collator, the rest by value.
int compareField(const CatalogueRow& a, const CatalogueRow& b, Field field, const QCollator& collator);
// Binds the field's value (NULL when null) as the statement's parameter `index`.
void bindField(Statement& statement, int index, const CatalogueRow& row, Field field);

// Reads rows of a "SELECT *" over MyPics. Equal texts share one string: a
// catalogue repeats its folders, its tags and many camera file names, so this
// keeps a large list small and lets a sort collate each text once.
class RowReader {
public:
    // Finds the seven columns among the statement's; throws Error when one is missing.
    explicit RowReader(const Statement& statement);
    CatalogueRow read(const Statement& statement);

private:
    QString shared(QByteArrayView bytes);

    std::array<int, FieldCount> columns_{};
    QHash<QByteArray, QString> texts_;
};

} // namespace fotarium
