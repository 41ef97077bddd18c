#pragma once

#include <QString>
#include <QStringView>

namespace nv::nvctl {

/// The number of terminal columns a text takes: East Asian wide and full-width characters (Chinese,
/// Japanese, Korean, full-width forms, most emoji) take two, combining marks and control characters
/// none, every other character one.
int displayWidth(QStringView text);

/// The columns one code point takes, by the same rule.
int codePointWidth(char32_t codePoint);

/// The text followed by blanks up to `width` columns (unchanged when it is as wide or wider).
QString padRight(const QString& text, int width);
/// Blanks up to `width` columns followed by the text.
QString padLeft(const QString& text, int width);

} // namespace nv::nvctl
