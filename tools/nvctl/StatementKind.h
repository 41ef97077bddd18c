#pragma once

#include <QString>
#include <QStringView>

namespace nv::nvctl {

/// The first word of a statement in lower case, after blanks, comments ("-- …" to the end of the line,
/// "/* … */") and opening parentheses; empty when the text holds no word.
QString firstKeyword(QStringView sql);

/// Whether a statement sent through a server is a query whose rows are to be printed: it begins with
/// SELECT or TRANSFORM (also inside parentheses, "(select …) union (select …)"). Every other statement
/// (INSERT, UPDATE, DELETE, CREATE, …) is executed and reported by the rows it affected. The text
/// decides because the server runs a statement that it was asked to open even when it yields no rows,
/// and then only reports that it has none: asking it to open first would run a change twice.
bool returnsRows(QStringView sql);

} // namespace nv::nvctl
