#include "JetDateLiteral.h"

#include "core/DateText.h"

#include <QDate>
#include <QTime>
#include <array>

namespace nv {

namespace {

/// One piece of a date literal: a run of digits, a run of letters, or a ':'. Blanks and the
/// separators - / . , only divide pieces.
struct Piece {
    enum Kind { Number, Word, Colon } kind = Number;
    int value = 0;  // Number
    int digits = 0; // Number
    QStringView text;
};

constexpr int MaxPieces = 12;

bool isSeparator(QChar c) {
    return c == u' ' || c == u'\t' || c == u'-' || c == u'/' || c == u'.' || c == u',';
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

/// Splits the literal into pieces; false for characters that have no place in a date.
bool splitPieces(QStringView text, std::array<Piece, MaxPieces>& pieces, int& count) {
    count = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (isSeparator(c)) {
            ++i;
            continue;
        }
        if (count == MaxPieces)
            return false;
        Piece& piece = pieces[count++];
        if (c == u':') {
            piece.kind = Piece::Colon;
            ++i;
        } else if (c >= u'0' && c <= u'9') {
            piece.kind = Piece::Number;
            piece.value = 0;
            piece.digits = 0;
            while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
                if (piece.digits == 4)
                    return false; // no part of a date has more than four digits
                piece.value = piece.value * 10 + (text[i].unicode() - u'0');
                ++piece.digits;
                ++i;
            }
        } else if (isAsciiLetter(c)) {
            const qsizetype start = i;
            while (i < text.size() && isAsciiLetter(text[i]))
                ++i;
            piece.kind = Piece::Word;
            piece.text = text.mid(start, i - start);
        } else {
            return false;
        }
    }
    return true;
}

/// Month number of an English month name or its three-letter abbreviation (also "Sept"); 0 if none.
int monthOfName(QStringView word) {
    static const char* const names[] = {"january",   "february", "march",    "april",
                                        "may",       "june",     "july",     "august",
                                        "september", "october",  "november", "december"};
    if (word.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QLatin1StringView full(names[m]);
        if (word.compare(full, Qt::CaseInsensitive) == 0 ||
            word.compare(full.first(3), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return word.compare(QLatin1StringView("sept"), Qt::CaseInsensitive) == 0 ? 9 : 0;
}

/// Jet reads a one- or two-digit year in the window 1930–2029.
int fullYear(const Piece& year) {
    if (year.digits <= 2)
        return year.value < 30 ? 2000 + year.value : 1900 + year.value;
    return year.value;
}

QDate readDate(const Piece* p, int count) {
    if (count != 3)
        return QDate();
    int y = 0, m = 0, d = 0;
    if (p[0].kind == Piece::Number && p[1].kind == Piece::Number && p[2].kind == Piece::Number) {
        if (p[0].digits >= 3) { // year first: 2024-01-31, 2024/1/31
            y = p[0].value;
            m = p[1].value;
            d = p[2].value;
        } else { // month first, as in the United States: 1/31/2024
            m = p[0].value;
            d = p[1].value;
            y = fullYear(p[2]);
            if (m > 12 && d <= 12) // not a month: Jet takes it as the day
                std::swap(m, d);
        }
    } else if (p[0].kind == Piece::Number && p[1].kind == Piece::Word && p[2].kind == Piece::Number) {
        d = p[0].value; // 31-Jan-2024, 31 January 2024
        m = monthOfName(p[1].text);
        y = fullYear(p[2]);
    } else if (p[0].kind == Piece::Word && p[1].kind == Piece::Number && p[2].kind == Piece::Number) {
        m = monthOfName(p[0].text); // Jan 31, 2024
        d = p[1].value;
        y = fullYear(p[2]);
    } else {
        return QDate();
    }
    if (y < 100 || y > 9999 || m < 1 || m > 12)
        return QDate();
    return QDate(y, m, d); // invalid when the day does not exist in that month
}

/// Reads H:MM, H:MM:SS, either with AM/PM, or H AM/PM. False if the pieces are no time.
bool readTime(const Piece* p, int count, QTime& time) {
    int h = 0, m = 0, s = 0;
    int used = 0;
    if (count >= 1 && p[0].kind == Piece::Number && p[0].digits <= 2) {
        h = p[0].value;
        used = 1;
    } else {
        return false;
    }
    if (used + 1 < count && p[used].kind == Piece::Colon && p[used + 1].kind == Piece::Number &&
        p[used + 1].digits <= 2) {
        m = p[used + 1].value;
        used += 2;
        if (used + 1 < count && p[used].kind == Piece::Colon && p[used + 1].kind == Piece::Number &&
            p[used + 1].digits <= 2) {
            s = p[used + 1].value;
            used += 2;
        }
    }
    if (used < count && p[used].kind == Piece::Word) {
        const QStringView half = p[used].text;
        const bool am = half.compare(QLatin1StringView("am"), Qt::CaseInsensitive) == 0 ||
                        half.compare(QLatin1StringView("a"), Qt::CaseInsensitive) == 0;
        const bool pm = half.compare(QLatin1StringView("pm"), Qt::CaseInsensitive) == 0 ||
                        half.compare(QLatin1StringView("p"), Qt::CaseInsensitive) == 0;
        if ((!am && !pm) || h < 1 || h > 12)
            return false;
        h = h % 12 + (pm ? 12 : 0);
        ++used;
    } else if (used == 1) {
        return false; // a lone number is no time
    }
    if (used != count || h > 23 || m > 59 || s > 59)
        return false;
    time = QTime(h, m, s);
    return true;
}

} // namespace

QString jetDateLiteralText(QStringView inner) {
    std::array<Piece, MaxPieces> pieces;
    int count = 0;
    if (!splitPieces(inner, pieces, count) || count == 0)
        return QString();

    // The time starts at the number before the first ':', or at the number before a final AM/PM.
    int timeStart = count;
    for (int i = 1; i < count; ++i) {
        if (pieces[i].kind == Piece::Colon) {
            timeStart = i - 1;
            break;
        }
    }
    if (timeStart == count && count >= 2 && pieces[count - 1].kind == Piece::Word &&
        monthOfName(pieces[count - 1].text) == 0)
        timeStart = count - 2;

    QTime time(0, 0);
    if (timeStart < count && !readTime(pieces.data() + timeStart, count - timeStart, time))
        return QString();
    QDate date(1899, 12, 30); // Jet's day zero: a time alone is a time on that day
    if (timeStart > 0) {
        date = readDate(pieces.data(), timeStart);
        if (!date.isValid())
            return QString();
    }
    QString text = dateText(date);
    if (time != QTime(0, 0))
        text += u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    return text;
}

} // namespace nv
