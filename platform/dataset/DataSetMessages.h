/*
 * Inline functions that build the texts a DataSetError carries. Most return a fixed sentence. The
 * others fill the field's name or display label, the offending text and any limits into numbered
 * placeholders with QString::arg. Nothing here checks or changes state, so callers decide when a
 * text is thrown.
 */
#pragma once

// The texts with which a dataset refuses an operation or a value (DataSetError). They reach the
// standard error box as they stand.

#include <QString>

namespace nv::dsmsg {

inline QString closedDataSet() {
    return QStringLiteral("Cannot perform this operation on a closed dataset");
}
inline QString openDataSet() {
    return QStringLiteral("Cannot perform this operation on an open dataset");
}
inline QString emptyDataSet() {
    return QStringLiteral("Cannot perform this operation on an empty dataset");
}
inline QString notEditing() {
    return QStringLiteral("Dataset not in edit or insert mode");
}
inline QString noProvider() {
    return QStringLiteral("Missing data provider or data packet");
}
inline QString noRemoteServer() {
    return QStringLiteral("Remote server is not assigned");
}
// Takes the name as it was asked for, whereas the read-only and index texts take the field's
// display label.
inline QString fieldNotFound(const QString& name) {
    return QStringLiteral("Field '%1' not found").arg(name);
}
inline QString fieldReadOnly(const QString& label) {
    return QStringLiteral("Field '%1' cannot be modified").arg(label);
}
inline QString calculatedInIndex(const QString& label) {
    return QStringLiteral("Field '%1' is a calculated field and cannot be used in an index").arg(label);
}
// Thrown both by setIndexName and by resolveSort when a named index is not defined.
inline QString indexNotFound(const QString& name) {
    return QStringLiteral("Index '%1' not found").arg(name);
}
inline QString recordNotFound() {
    return QStringLiteral("Record not found");
}
inline QString locateValueCount() {
    return QStringLiteral("Locate needs one value for each field");
}

// ---- Values --------------------------------------------------------------------------------------

inline QString invalidInteger(const QString& text, const QString& label) {
    // The two-argument arg fills %1 with the refused text and %2 with the label; the other
    // invalid-value texts follow the same pattern.
    return QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(text, label);
}
inline QString invalidFloat(const QString& text, const QString& label) {
    return QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(text, label);
}
inline QString invalidDate(const QString& text, const QString& label) {
    return QStringLiteral("'%1' is not a valid date for field '%2'").arg(text, label);
}
inline QString invalidDateTime(const QString& text, const QString& label) {
    return QStringLiteral("'%1' is not a valid date and time for field '%2'").arg(text, label);
}
inline QString invalidBoolean(const QString& text, const QString& label) {
    return QStringLiteral("'%1' is not a valid boolean value for field '%2'").arg(text, label);
}
// arg(value, label) fills %1 and %2, then the limits fill %3 and %4: ("300", "Qty", 0, 255) reads
// "300 is not a valid value for field 'Qty'. The allowed range is 0 to 255".
inline QString outOfRange(const QString& value, const QString& label, qint64 low, qint64 high) {
    return QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
        .arg(value, label)
        .arg(low)
        .arg(high);
}
inline QString textTooLong(const QString& label, int size) {
    return QStringLiteral("The text for field '%1' is longer than %2 characters").arg(label).arg(size);
}
// expected and actual are C strings read as Latin-1, typically type names.
inline QString typeMismatch(const QString& label, const char* expected, const char* actual) {
    return QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
        .arg(label, QString::fromLatin1(expected), QString::fromLatin1(actual));
}

// ---- Change sets ---------------------------------------------------------------------------------

inline QString differentConnections() {
    return QStringLiteral("Datasets applied together must use the same remote server");
}
/// One failed row of change sets applied together.
inline QString failedRow(const QString& dataSet, int row, const QString& message) {
    // `row` counts from zero and is shown from one: ("Orders", 0, text) reads "Orders, row 1:
    // text".
    return QStringLiteral("%1, row %2: %3").arg(dataSet).arg(row + 1).arg(message);
}

} // namespace nv::dsmsg
