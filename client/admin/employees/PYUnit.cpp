#include "PYUnit.h"

#include "core/GbkText.h"

#include <array>

namespace nv {

namespace {

/// Second level of GB2312: one row of 94 letters per first byte D8..F7, for second bytes A1..FE.
constexpr std::array<const char*, 32> kSecondLevel = {
#include "PYInitials.inc"
};

struct Range {
    unsigned from;
    unsigned to;
    char letter;
};

/// The first level of GB2312, ordered by pinyin: the code range of each initial.
constexpr Range kFirstLevel[] = {
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
};

constexpr int kMaxInitials = 5;

} // namespace

QChar CharToInitial(unsigned char first, unsigned char second) {
    const unsigned code = first * 256u + second;
    for (const Range& range : kFirstLevel)
        if (code >= range.from && code <= range.to)
            return QLatin1Char(range.letter);
    if (first >= 0xD8 && first <= 0xF7) {
        if (second < 0xA1 || second > 0xFE)
            return {}; // no place in the table
        return QLatin1Char(kSecondLevel[first - 0xD8][second - 0xA1]);
    }
    return QLatin1Char('V');
}

QString NameToInitials(const QString& name) {
    QString result;
    for (qsizetype i = 0; i < name.size() && result.size() < kMaxInitials; ++i) {
        // A surrogate pair is one character (always outside GBK's two-byte range).
        const qsizetype length = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QString character = name.mid(i, length);
        i += length - 1;
        const QByteArray bytes = gbkBytes(character);
        if (bytes.size() == 1 && static_cast<unsigned char>(bytes.at(0)) < 0x80) {
            result += QLatin1Char(bytes.at(0));
            continue;
        }
        if (bytes.size() != 2 || QString::fromUtf8(bytes) == character)
            continue; // not encodable in GBK: nothing
        const QChar letter =
            CharToInitial(static_cast<unsigned char>(bytes.at(0)), static_cast<unsigned char>(bytes.at(1)));
        if (!letter.isNull())
            result += letter;
    }
    return result;
}

bool fillMnemonic(const QString& name, QString& mnemonic) {
    if (name.isEmpty() || !mnemonic.isEmpty())
        return false;
    mnemonic = NameToInitials(name).trimmed();
    return true;
}

} // namespace nv
