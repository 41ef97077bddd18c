#pragma once

#include <QString>

namespace nv {

/// The base table of a query: the first table named after FROM in its text (inside a sub-select or
/// behind opening parentheses when that is where the first table stands). Brackets and quotes around
/// the name are removed. Empty when the text names no table (or cannot be read as SQL).
QString baseTableOf(const QString& sql);

} // namespace nv
