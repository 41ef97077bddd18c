#pragma once

// The rules of the filter dialog without its window: the twelve operators, which of them a field type
// offers, the condition lines as the dialog lists and stores them, the test of one record against
// them, the per-dataset store of the last confirmed conditions, and the value suggestions.

#include "core/ColumnInfo.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <stdexcept>
#include <vector>

namespace nv {

class ClientDataSet;
class Field;

/// A condition value that cannot be read as the field's type needs it (an integer, a date).
class FilterValueError : public std::runtime_error {
public:
    explicit FilterValueError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

/// An operator of a condition: its code (what a condition line stores) and its caption.
struct FilterOperator {
    int code;
    QString caption;
};

/// The twelve operators in code order ("等于" … "不包含").
const std::vector<FilterOperator>& filterOperators();
/// The caption of an operator code; empty for an unknown code.
QString filterOperatorCaption(int code);
/// The operator codes offered for a field of that type, in code order: 0 to 5 for numbers and dates,
/// 0 and 1 for yes/no, all twelve for texts, memos and blobs.
QList<int> operatorsOffered(FieldType type);

/// How a condition joins the result of the lines before it.
enum class FilterLink : int { And = 0, Or = 1 };

/// One condition: link, field name, operator code and the value as typed. Its text form is the four
/// fields each followed by ";" (for example "0;BH;10;A01;").
struct ConditionLine {
    FilterLink link = FilterLink::And;
    QString fieldName;
    int op = 0;
    QString value;

    QString toText() const;
    /// Reads the text form; none when it lacks a field or the link or operator is no number. A value
    /// may hold ";" (everything between the third and the last ";").
    static std::optional<ConditionLine> parse(const QString& text);
    friend bool operator==(const ConditionLine&, const ConditionLine&) = default;
};

/// The comparison of a field's value with a condition value by the field's type: integers subtract,
/// yes/no gives 0 when equal to the value read as "True"/"False" (any other text counts as true) and
/// 1 otherwise, dates compare by day, date-times as they are, everything else compares the field's
/// displayed text (trimmed) with the value, locale-aware and case-sensitive. Negative, 0 or positive.
/// Throws FilterValueError when the value cannot be read for an integer or date field.
int compareFilterValue(FieldType type, const QVariant& value, const QString& displayText,
                       const QString& operand);

/// Whether a field's value passes one operator: codes 0 to 5 by compareFilterValue, codes 6 to 11 on
/// the field's value as text (exact, letter case counts). An unknown code passes nothing.
bool filterOperatorHolds(int op, FieldType type, const QVariant& value, const QString& displayText,
                         const QString& operand);

/// Whether the current record of `dataSet` passes the condition lines, taken left to right: the first
/// line gives the start; an "或者" line after an accepting result, and a "并且" line after a rejecting
/// one, end the test; otherwise the line's result replaces the result so far. No lines: accepted. A
/// line naming a field the dataset lacks, or an unreadable line, fails.
bool recordPassesConditions(const ClientDataSet& dataSet, const QStringList& lines);

/// The conditions confirmed last for each dataset during this run of the program. The key is the name
/// of the dataset's owner, ".", the dataset's name (for example "Data.Yg").
class ConditionStore {
public:
    /// The one store of the program.
    static ConditionStore& instance();

    QStringList lines(const QString& key) const;
    /// Stores the lines under the key; an empty list removes the key.
    void store(const QString& key, const QStringList& lines);
    bool contains(const QString& key) const { return m_lines.contains(key); }
    void clear() { m_lines.clear(); }

private:
    QHash<QString, QStringList> m_lines;
};

/// The store key of a dataset owned by `owner`.
QString conditionStoreKey(const QString& owner, const ClientDataSet& dataSet);

/// Value suggestions for a field: "True" and "False" first for a yes/no field, then every non-empty
/// field text not yet listed, in record order, until `budgetMs` milliseconds have passed. Switches the
/// dataset's filtering off (it stays off), returns to the record it stood on, and ignores errors
/// while collecting.
QStringList collectValueSuggestions(ClientDataSet& dataSet, const QString& fieldName, int budgetMs = 500);

} // namespace nv
