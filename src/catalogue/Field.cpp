/*
 * Both directions go through one table indexed by the value of Field, so its names must stand in
 * the order of the enumerators.
 */
#include "catalogue/Field.h"

#include <array>

namespace fotarium {

namespace {

const std::array<QString, FieldCount> FieldNames = {
    QStringLiteral("Ref"),  QStringLiteral("ID"),       QStringLiteral("Name"), QStringLiteral("Path"),
    QStringLiteral("Tag"),  QStringLiteral("DateTime"), QStringLiteral("Size"),
};

} // namespace

QString fieldName(Field field) { return FieldNames[size_t(field)]; }

// A name that matches no column gives nullopt; "path" gives Field::Path.
std::optional<Field> fieldFromName(const QString& name)
{
    for (int i = 0; i < FieldCount; ++i) {
        if (FieldNames[size_t(i)].compare(name, Qt::CaseInsensitive) == 0)
            return Field(i);
    }
    return std::nullopt;
}

} // namespace fotarium
