/*
 * Text helpers that pad each run of digits to a fixed width, map "1" to "9" onto a Chinese
 * numeral, and split a text on a delimiter while keeping empty inner parts.
 */
#include "TextUtils.h"

namespace nv {

namespace {

// Only ASCII 0-9 count, so full-width or other Unicode digits are copied like any other character.
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString padRun(const QString& run, int width) {
    // A width of 0 or less drops the run entirely: PadDigits("A12", 0) gives "A".
    if (width <= 0)
        return QString();
    if (run.size() >= width)
        return run.right(width);
    return QString(width - run.size(), QLatin1Char('0')) + run;
}

} // namespace

QString PadDigits(const QString& text, int width) {
    QString result;
    result.reserve(text.size() + qMax(width, 0));
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isAsciiDigit(text[i])) {
            result.append(text[i++]);
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && isAsciiDigit(text[i]))
            ++i;
        result.append(padRun(text.mid(start, i - start), width));
    }
    return result;
}

QString ChineseDigit(const QString& text) {
    static const QString numerals = QStringLiteral("一二三四五六七八九");
    if (text.size() == 1 && text[0] >= QLatin1Char('1') && text[0] <= QLatin1Char('9'))
        return QString(numerals[text[0].unicode() - '1']);
    return QStringLiteral("0");
}

std::optional<QStringList> SplitText(const QString& text, const QString& delimiter) {
    if (text.isEmpty() || delimiter.isEmpty())
        return std::nullopt;
    QStringList parts;
    qsizetype from = 0;
    // The search resumes after the whole delimiter, so matches never overlap: "aaa" split on "aa"
    // gives ["", "a"].
    for (qsizetype at = text.indexOf(delimiter); at >= 0; at = text.indexOf(delimiter, from)) {
        parts.append(text.mid(from, at - from));
        from = at + delimiter.size();
    }
    // A text that ends in the delimiter adds no trailing empty part: "a;b;" gives ["a", "b"], and
    // ";" alone gives [""].
    if (from < text.size())
        parts.append(text.mid(from));
    return parts;
}

} // namespace nv
