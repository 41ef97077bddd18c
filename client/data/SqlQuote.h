#pragma once

#include <QString>

namespace nv {

/// The text as an SQL string literal: enclosed in single quotes, every single quote inside doubled, so
/// that whatever a user typed stays a value and never changes what the statement does.
QString QuotedStr(const QString& text);

} // namespace nv
