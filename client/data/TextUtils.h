#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace nv {

/// Replaces every maximal run of the digits 0-9 in `text` by the run left-padded with zeros to exactly
/// `width` characters, keeping only its last `width` digits when it is longer; other characters are
/// copied unchanged ("1", 4 → "0001"; "A12B", 3 → "A012B"; "12345", 4 → "2345").
QString PadDigits(const QString& text, int width);

/// The Chinese numeral of a one-character text "1" … "9" ("一" … "九"); any other text gives "0".
QString ChineseDigit(const QString& text);

/// Cuts `text` at every occurrence of `delimiter`. Empty parts between two delimiters are kept; a
/// non-empty remainder after the last delimiter becomes the last entry, an empty one is dropped.
/// None when either argument is empty.
std::optional<QStringList> SplitText(const QString& text, const QString& delimiter);

} // namespace nv
