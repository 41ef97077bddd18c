#include "JetFunctions.h"

#include "EngineError.h"

#include <algorithm>
#include <cstring>

namespace nv {

namespace {

using Args = std::span<const JetArgument>;

constexpr JetValueType Text = JetValueType::Text;
constexpr JetValueType Number = JetValueType::Number;
constexpr JetValueType Unknown = JetValueType::Unknown;

/// A Jet function with one number of arguments: its name in lower case, the SQLite text with $1, $2,
/// $3 standing for the arguments, and the type of its value. When `typeFrom` names arguments (bit k
/// for argument k + 1), the value has their common type instead.
struct JetFunction {
    const char* name;
    int args;
    const char* pattern;
    JetValueType type;
    unsigned typeFrom = 0;
};

// Sorted by name and number of arguments for a binary search.
//  - IIf is lazy in Jet's SQL (only the chosen branch is evaluated), as CASE is.
//  - "isnull" is an operator keyword in SQLite, so the call form would be a syntax error there.
//  - Nz(x) gives an empty value; in the text columns that clients read with it, that is ''.
//  - Right: substr(s, -n, n) gives the last n characters; n = 0 gives '' (substr(s, -0) alone would
//    give all of s) and n beyond the length the whole text.
//  - CInt and CLng round (CAST alone would cut the fraction off); Fix cuts towards zero, Int rounds down.
//  - Val reads the number at the start of a text ("12abc" → 12, "abc" → 0).
//  - Weekday: Sunday is 1 in Jet, 0 in strftime('%w').
constexpr JetFunction jetFunctions[] = {
    {"asc", 1, "unicode($1)", Number},
    {"cdbl", 1, "CAST($1 AS REAL)", Number},
    {"chr", 1, "char($1)", Text},
    {"cint", 1, "CAST(round($1) AS INTEGER)", Number},
    {"clng", 1, "CAST(round($1) AS INTEGER)", Number},
    {"csng", 1, "CAST($1 AS REAL)", Number},
    {"cstr", 1, "CAST($1 AS TEXT)", Text},
    {"date", 0, "date('now','localtime')", Unknown},
    {"day", 1, "CAST(strftime('%d', $1) AS INTEGER)", Number},
    {"fix", 1, "CAST($1 AS INTEGER)", Number},
    {"hour", 1, "CAST(strftime('%H', $1) AS INTEGER)", Number},
    {"iif", 3, "CASE WHEN $1 THEN $2 ELSE $3 END", Unknown, 0b110},
    {"instr", 2, "instr($1, $2)", Number},
    {"int", 1, "floor($1)", Number},
    {"isnull", 1, "($1 IS NULL)", Number},
    {"lcase", 1, "lower($1)", Text},
    {"left", 2, "substr($1, 1, $2)", Text},
    {"len", 1, "length($1)", Number},
    {"ltrim", 1, "ltrim($1)", Text},
    {"mid", 2, "substr($1, $2)", Text},
    {"mid", 3, "substr($1, $2, $3)", Text},
    {"minute", 1, "CAST(strftime('%M', $1) AS INTEGER)", Number},
    {"month", 1, "CAST(strftime('%m', $1) AS INTEGER)", Number},
    {"now", 0, "datetime('now','localtime')", Unknown},
    {"nz", 1, "ifnull($1, '')", Unknown},
    {"nz", 2, "ifnull($1, $2)", Unknown, 0b11},
    {"right", 2, "substr($1, -($2), $2)", Text},
    {"rtrim", 1, "rtrim($1)", Text},
    {"second", 1, "CAST(strftime('%S', $1) AS INTEGER)", Number},
    {"sgn", 1, "sign($1)", Number},
    {"space", 1, "printf('%*s', $1, '')", Text},
    {"time", 0, "time('now','localtime')", Unknown},
    {"trim", 1, "trim($1)", Text},
    {"ucase", 1, "upper($1)", Text},
    {"val", 1, "CAST($1 AS NUMERIC)", Number},
    {"weekday", 1, "(CAST(strftime('%w', $1) AS INTEGER) + 1)", Number},
    {"year", 1, "CAST(strftime('%Y', $1) AS INTEGER)", Number},
};

void expand(const char* pattern, Args args, QString& sql) {
    for (const char* p = pattern; *p; ++p) {
        if (*p == '$' && p[1] >= '1' && p[1] <= '9') {
            sql += args[size_t(p[1] - '1')].text;
            ++p;
        } else {
            sql += QLatin1Char(*p);
        }
    }
}

/// Switch(c1, v1, c2, v2, …): the value of the first true condition, null when none is true.
void translateSwitch(Args args, QString& sql, JetValueType& type) {
    if (args.empty() || args.size() % 2 != 0)
        throw EngineError(QStringLiteral("Switch needs pairs of a condition and a value, but was given %1 "
                                         "argument(s).")
                              .arg(args.size()));
    sql += QLatin1StringView("CASE");
    type = args[1].type;
    for (size_t i = 0; i < args.size(); i += 2) {
        sql += QLatin1StringView(" WHEN ");
        sql += args[i].text;
        sql += QLatin1StringView(" THEN ");
        sql += args[i + 1].text;
        type = commonType(type, args[i + 1].type);
    }
    sql += QLatin1StringView(" END");
}

/// Functions that stay as written but whose value type is known.
struct TypedFunction {
    const char* name;
    JetValueType type;
};

// Sorted by name for a binary search.
constexpr TypedFunction typedFunctions[] = {
    {"abs", Number},        {"avg", Number},     {"char", Text},    {"count", Number},  {"floor", Number},
    {"group_concat", Text}, {"hex", Text},       {"instr", Number}, {"length", Number}, {"lower", Text},
    {"ltrim", Text},        {"printf", Text},    {"quote", Text},   {"replace", Text},  {"round", Number},
    {"rtrim", Text},        {"sign", Number},    {"substr", Text},  {"sum", Number},    {"total", Number},
    {"trim", Text},         {"unicode", Number}, {"upper", Text},
};

constexpr int LongestName = 16;

/// The name in lower case, or false when it cannot be the name of a known function.
bool lowerName(QStringView name, char (&lower)[LongestName + 1]) {
    if (name.size() > LongestName)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= u'A' && c <= u'Z')
            lower[i] = char(c - u'A' + 'a');
        else if ((c >= u'a' && c <= u'z') || c == u'_')
            lower[i] = char(c);
        else
            return false;
    }
    lower[name.size()] = '\0';
    return true;
}

template <typename Entry, size_t N> const Entry* findByName(const Entry (&table)[N], QStringView name) {
    char lower[LongestName + 1];
    if (!lowerName(name, lower))
        return nullptr;
    const Entry* end = table + N;
    const Entry* it = std::lower_bound(
        table, end, lower, [](const Entry& e, const char* n) { return std::strcmp(e.name, n) < 0; });
    return (it != end && std::strcmp(it->name, lower) == 0) ? it : nullptr;
}

} // namespace

bool translateJetCall(QStringView name, Args args, QString& sql, JetValueType& type) {
    char lower[LongestName + 1];
    if (!lowerName(name, lower))
        return false;
    if (std::strcmp(lower, "switch") == 0) {
        translateSwitch(args, sql, type);
        return true;
    }
    const auto* end = std::end(jetFunctions);
    const auto* it =
        std::lower_bound(std::begin(jetFunctions), end, lower,
                         [](const JetFunction& f, const char* n) { return std::strcmp(f.name, n) < 0; });
    for (; it != end && std::strcmp(it->name, lower) == 0; ++it) {
        if (size_t(it->args) != args.size())
            continue;
        expand(it->pattern, args, sql);
        type = it->type;
        if (it->typeFrom != 0) {
            bool first = true;
            for (size_t k = 0; k < args.size(); ++k) {
                if (!(it->typeFrom & (1u << k)))
                    continue;
                type = first ? args[k].type : commonType(type, args[k].type);
                first = false;
            }
        }
        return true;
    }
    return false;
}

JetValueType passThroughCallType(QStringView name, Args args) {
    if (const TypedFunction* f = findByName(typedFunctions, name))
        return f->type;
    // max and min give one of their values.
    if (!args.empty() && (name.compare(QLatin1StringView("max"), Qt::CaseInsensitive) == 0 ||
                          name.compare(QLatin1StringView("min"), Qt::CaseInsensitive) == 0)) {
        JetValueType type = args[0].type;
        for (const JetArgument& a : args)
            type = commonType(type, a.type);
        return type;
    }
    return JetValueType::Unknown;
}

} // namespace nv
