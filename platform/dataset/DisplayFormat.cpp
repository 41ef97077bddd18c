/*
 * Turns numbers and dates into display text. formatNumber splits a format at unquoted semicolons,
 * picks the section for the value's sign, parses it into a NumberPattern, and applyPattern renders
 * the magnitude after rounding half away from zero. Classic date formats are rewritten into Qt
 * notation by qtDateFormat before QDateTime or QDate formats them.
 */
#include "DisplayFormat.h"

#include <QStringList>
#include <cmath>

namespace nv {

namespace {

/// One section of a number format, taken apart.
struct NumberPattern {
    // Literal text before the first placeholder.
    QString prefix;
    // Literal text after the last placeholder.
    QString suffix;
    // Count of '0' before the point; '#' there adds nothing.
    int integerZeros = 0;
    int decimalZeros = 0;
    int decimalHashes = 0;
    bool thousands = false;
    // Also set by the decimal point, so ".##" is a valid pattern.
    bool hasPlaceholder = false;
};

// Splits at semicolons outside quotes, keeping the quotes for parsePattern: "0.00;'a;b'" gives
// "0.00" and "'a;b'". An empty format gives one empty section.
QStringList splitSections(const QString& format) {
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            current.append(c);
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            current.append(c);
        } else if (c == u';') {
            sections.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    sections.append(current);
    return sections;
}

// "￥#,0.00" gives prefix "￥", integerZeros 1, decimalZeros 2 and thousands on. Literal text goes
// to the prefix until the first placeholder, then to the suffix; a second '.' is literal.
NumberPattern parsePattern(const QString& section) {
    NumberPattern pattern;
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (pattern.hasPlaceholder ? pattern.suffix : pattern.prefix).append(c);
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            pattern.hasPlaceholder = true;
            pattern.suffix.clear(); // literal text between placeholders is not kept
            if (afterPoint)
                (c == u'0' ? pattern.decimalZeros : pattern.decimalHashes) += 1;
            else if (c == u'0')
                ++pattern.integerZeros;
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            pattern.hasPlaceholder = true;
        } else if (c == u',') {
            pattern.thousands = true;
        } else {
            (pattern.hasPlaceholder ? pattern.suffix : pattern.prefix).append(c);
        }
    }
    return pattern;
}

// A comma goes before each digit whose distance from the end is a multiple of 3: "1234567" becomes
// "1,234,567".
QString groupThousands(const QString& digits) {
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    const qsizetype length = digits.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0)
            grouped.append(u',');
        grouped.append(digits[i]);
    }
    return grouped;
}

/// Rounds half away from zero at `decimals` places (the printed form of a double rounds to even).
double roundHalfAway(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // Values whose scaled magnitude is infinite or above 1e15 are returned unrounded.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e15)
        return value;
    // A tiny nudge so that 2.345 (stored as 2.34499…) rounds as written.
    return std::round(scaled + (scaled >= 0 ? 1e-9 : -1e-9)) / scale;
}

// Renders a non-negative magnitude. With "#,0.00", 1234.5 prints as "1234.50", keeps both decimals
// and groups to "1,234.50"; with "#.##", 0.5 prints as "0.50", loses the trailing zero and the
// lone integer zero, giving ".5".
QString applyPattern(double magnitude, const NumberPattern& pattern, bool minus) {
    const int decimals = pattern.decimalZeros + pattern.decimalHashes;
    const QString fixed = QString::number(roundHalfAway(magnitude, decimals), 'f', decimals);
    const qsizetype point = fixed.indexOf(u'.');
    QString integer = point < 0 ? fixed : fixed.left(point);
    QString fraction = point < 0 ? QString() : fixed.mid(point + 1);
    // Trailing zeros beyond the '0' placeholders are dropped.
    while (fraction.size() > pattern.decimalZeros && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (integer == QLatin1String("0") && pattern.integerZeros == 0)
        integer.clear();
    while (integer.size() < pattern.integerZeros)
        integer.prepend(u'0');
    if (pattern.thousands)
        integer = groupThousands(integer);
    QString text = pattern.prefix + integer;
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    text += pattern.suffix;
    // With "0.00", -0.001 prints as "0.00" and gets no sign.
    if (minus) {
        // No sign when the value shows as zero.
        bool nonZero = false;
        for (const QChar c : integer + fraction)
            nonZero = nonZero || (c.isDigit() && c != u'0');
        if (nonZero)
            text.prepend(u'-');
    }
    return text;
}

} // namespace

// An empty format falls back to plainNumber. A negative value takes the second section when
// present and not empty, a zero the third; otherwise the first, with a minus added.
QString formatNumber(double value, const QString& format) {
    if (format.isEmpty())
        return plainNumber(value);
    const QStringList sections = splitSections(format);
    QString section = sections[0];
    bool minus = value < 0;
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        minus = false; // the negative section shows the sign itself
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    const NumberPattern pattern = parsePattern(section);
    // A section without placeholders is all literal: "0.00;;'nil'" shows zero as "nil".
    if (!pattern.hasPlaceholder)
        return pattern.prefix;
    return applyPattern(std::fabs(value), pattern, minus);
}

// 'g' with precision 15 drops trailing zeros and may switch to exponent notation for very large or
// small values.
QString plainNumber(double value) {
    return QString::number(value, 'g', 15);
}

// Walks runs of one letter, compared case-insensitively. "yyyy-mm-dd hh:nn" becomes "yyyy-MM-dd
// HH:mm", and in "hh:mm" the mm follows hours and stays minutes. Hours turn lowercase when am/pm
// or a/p appears.
QString qtDateFormat(const QString& format) {
    if (format.contains(u'M'))
        return format;
    QString result;
    bool afterHours = false;
    const bool twelveHours = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                             format.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c.toLower())
            ++run;
        const QChar lower = c.toLower();
        // Quoted text is copied inside single quotes, Qt's literal marks; an unclosed quote runs
        // to the end.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = format.indexOf(c, i + 1);
            const QString literal = format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            result += u'\'' + literal + u'\'';
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            result += QLatin1String("AP");
            i += 5;
            continue;
        }
        if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            result += QLatin1String("ap");
            i += 3;
            continue;
        }
        if (lower == u'm') {
            // A month run after hours becomes minutes only when one or two long; every month run,
            // y and d end the link to hours.
            result += afterHours && run <= 2 ? QString(run, u'm') : QString(run, u'M');
            afterHours = false;
        } else if (lower == u'n') {
            result += QString(run, u'm');
        } else if (lower == u'h') {
            result += QString(run, twelveHours ? u'h' : u'H');
            afterHours = true;
        } else if (lower == u'y' || lower == u'd' || lower == u's' || lower == u'z') {
            result += QString(run, lower);
            if (lower != u's' && lower != u'z')
                afterHours = false;
        } else {
            result += QString(run, c);
        }
        i += run;
    }
    return result;
}

QString formatDateTime(const QDateTime& value, const QString& format) {
    if (!value.isValid())
        return QString();
    if (!format.isEmpty())
        return value.toString(qtDateFormat(format));
    if (value.time() == QTime(0, 0))
        return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString formatDate(QDate value, const QString& format) {
    if (!value.isValid())
        return QString();
    return value.toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : qtDateFormat(format));
}

} // namespace nv
