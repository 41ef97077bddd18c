#pragma once

#include <QString>

namespace nv {

/// Limits that keep the translator safe on input that is not SQL.
struct JetTranslatorLimits {
    int maxLength = 1 << 20; ///< characters of one statement
    int maxDepth = 200;      ///< nesting of parentheses and expressions
};

/// Turns Jet SQL (the dialect clients write) into SQLite SQL. Pure and thread-safe.
/// Throws EngineError for input it cannot tokenize (unterminated literal, bracket or date),
/// for nesting or length beyond the limits, and for an empty statement.
/// Constructs it does not know pass through unchanged, so that SQLite reports its own error.
///
/// String "+" becomes a call of the function nv_add(a, b), which the engine registers: it
/// concatenates when both operands are texts and adds otherwise (null when either is null).
QString translateJetSql(const QString& jetSql, const JetTranslatorLimits& limits = {});

/// translateJetSql with a process-wide cache keyed by the text (bounded; thread-safe).
QString translateJetSqlCached(const QString& jetSql);

} // namespace nv
