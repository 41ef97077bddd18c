#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace nv {

class Field;

/// The names of a comma text as the tree reads its list of display fields: names separated by
/// commas or blanks, a name in double quotes may hold both (inner quotes doubled); an empty item
/// between two commas is an empty name.
QStringList parseCommaText(const QString& text);

/// The field's value as text; empty for no field (the dataset is closed or has no such field).
QString fieldText(const Field* field);

/// The field's value formatted for ordering: integers right-aligned in ten characters, floats and
/// decimals with two decimals in eight, dates and date-times as yyyyMMdd, other types their text.
/// Empty for no field.
QString sortText(const Field* field);

/// A key text turned back into a value of the field's type, for locating the key's record: integers
/// and floats read from the text (0 when it is no number), dates and date-times likewise (the zero
/// date 1899-12-30 when unreadable), other types the text itself.
QVariant keyValue(const Field& field, const QString& text);

} // namespace nv
