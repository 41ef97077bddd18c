#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace nv {

/// The capital pinyin initial of one GB2312 character given as its two bytes: the first level by the
/// ranges of its pinyin order, the second level (D8A1..F7FE) from the initials table, V for a character
/// without a known initial.
QChar CharToInitial(unsigned char first, unsigned char second);

/// The mnemonic code of a name: in the name's GBK bytes, a byte below 0x80 is kept as it is (letters
/// keep their case, digits, blanks and punctuation stay) and a two-byte character becomes its initial;
/// the first five characters of the result. A character outside the Chinese code ranges (GBK symbols and
/// extensions) gives V; a character with no place in the initials table (second byte outside A1..FE in
/// the rows D8..F7) and a character GBK cannot encode give nothing. The name is encoded one character at
/// a time, so half a character cannot occur.
QString NameToInitials(const QString& name);

/// Fills `mnemonic` from `name` when the mnemonic is empty and the name is not: the trimmed initials.
/// A mnemonic already there is never overwritten. True when it was filled.
bool fillMnemonic(const QString& name, QString& mnemonic);

} // namespace nv
