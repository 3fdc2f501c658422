// The fields of a catalogue record, the columns of MyPics in their order.
#pragma once

#include <QString>

#include <optional>

namespace fotarium {

enum class Field { Ref, ID, Name, Path, Tag, DateTime, Size };
constexpr int FieldCount = 7;

// The column name of a field, and the field of a column name (case-insensitive).
QString fieldName(Field field);
std::optional<Field> fieldFromName(const QString& name);

} // namespace fotarium
