/*
 * Orders packed values in place, without turning them into QVariants. Each kind maps to a class,
 * and values of different classes order by the rank of that class. Within a class, numbers, dates,
 * texts and bytes each use their own comparison. Text comparison reads Latin1 bytes or UTF-16
 * units straight from the payload and weighs each unit, so that ASCII case is ignored.
 */
#include "ValueCompare.h"

#include <algorithm>
#include <cstring>

namespace nv::packed {

namespace {

// The order of these enumerators is the order across classes, because compare() compares their
// quint8 values.
enum class ValueClass : quint8 { Null, Number, Date, Text, Bytes, Other };

ValueClass classOf(Kind kind) {
    switch (kind) {
    case Kind::Null:
        return ValueClass::Null;
    case Kind::False:
    case Kind::True:
    case Kind::Integer:
    case Kind::Double:
        return ValueClass::Number;
    case Kind::DateTime:
    case Kind::DateTimeMs:
    case Kind::Date:
        return ValueClass::Date;
    case Kind::Latin1:
    case Kind::Utf16:
        return ValueClass::Text;
    case Kind::Bytes:
        return ValueClass::Bytes;
    case Kind::Deferred:
        return ValueClass::Other;
    }
    return ValueClass::Other;
}

template <typename T> int order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

/// Sort weight of a UTF-16 code unit: ASCII capitals fold to small letters, and surrogates move
/// above the rest of the basic plane so that code-unit order equals code-point order.
inline quint32 weight(quint32 unit) {
    // Unsigned subtraction wraps for units below 'A', so one test covers 'A' to 'Z': 'C' (67)
    // gives 2 and becomes 99, which is 'c'.
    if (unit - 'A' < 26u)
        return unit + 32;
    if (unit >= 0xd800)
        return unit >= 0xe000 ? unit - 0x800 : unit + 0x2000;
    return unit;
}

inline quint32 unitAt(const ValueRef& text, quint32 i) {
    if (text.kind == Kind::Latin1)
        return text.data[i];
    quint16 unit;
    std::memcpy(&unit, text.data + 2 * size_t(i), sizeof unit);
    return unit;
}

inline quint32 lengthOf(const ValueRef& text) {
    return text.kind == Kind::Latin1 ? text.size : text.size / 2;
}

int compareNumbers(const ValueRef& a, const ValueRef& b) {
    auto asInteger = [](const ValueRef& v) -> qint64 {
        return v.kind == Kind::True ? 1 : (v.kind == Kind::False ? 0 : v.integer());
    };
    // With no Double involved, yes/no values count as 0 and 1 and compare exactly as qint64; only
    // when one side is a Double are both converted to double.
    if (a.kind != Kind::Double && b.kind != Kind::Double)
        return order(asInteger(a), asInteger(b));
    const double x = a.kind == Kind::Double ? a.real() : double(asInteger(a));
    const double y = b.kind == Kind::Double ? b.real() : double(asInteger(b));
    return order(x, y);
}

} // namespace

int compareText(const ValueRef& a, const ValueRef& b) {
    const quint32 na = lengthOf(a);
    const quint32 nb = lengthOf(b);
    const quint32 n = std::min(na, nb);
    // When both values are Latin1, the bytes are read directly; any mix with Utf16 goes through
    // unitAt for each unit.
    if (a.kind == Kind::Latin1 && b.kind == Kind::Latin1) {
        for (quint32 i = 0; i < n; ++i) {
            const quint32 x = weight(a.data[i]);
            const quint32 y = weight(b.data[i]);
            if (x != y)
                return x < y ? -1 : 1;
        }
    } else {
        for (quint32 i = 0; i < n; ++i) {
            const quint32 x = weight(unitAt(a, i));
            const quint32 y = weight(unitAt(b, i));
            if (x != y)
                return x < y ? -1 : 1;
        }
    }
    // If one text is a prefix of the other, the shorter one comes first: "ab" before "abC".
    return order(na, nb);
}

int compare(const ValueRef& a, const ValueRef& b, bool numericText) {
    ValueClass ca = classOf(a.kind);
    ValueClass cb = classOf(b.kind);
    // This applies only when both values are text; a text against a number falls through to class
    // order.
    if (numericText) {
        // Decimal columns hold their values as texts; they order as numbers.
        if (ca == ValueClass::Text && cb == ValueClass::Text)
            return order(a.text().toDouble(), b.text().toDouble());
    }
    if (ca != cb)
        return order(quint8(ca), quint8(cb));
    switch (ca) {
    case ValueClass::Null:
    case ValueClass::Other:
        return 0;
    case ValueClass::Number:
        return compareNumbers(a, b);
    case ValueClass::Date:
        return order(a.calendarMs(), b.calendarMs());
    case ValueClass::Text:
        return compareText(a, b);
    case ValueClass::Bytes: {
        // memcmp runs over the shorter payload, and the size breaks a tie, so "ab" comes before
        // "abc".
        const int common = std::memcmp(a.data, b.data, std::min(a.size, b.size));
        return common != 0 ? (common < 0 ? -1 : 1) : order(a.size, b.size);
    }
    }
    return 0;
}

} // namespace nv::packed
