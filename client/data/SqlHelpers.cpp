/*
 * Runs SQL on a dataset borrowed from the pool for one call (PooledDataSet) and turns the outcome
 * into a single value, a success flag, or values copied into another dataset's current record. The
 * batch form does not use a pooled dataset: it builds one request per statement and sends them all
 * in a single executeBatch call under the provider name of data.Tmp.
 */
#include "SqlHelpers.h"

#include "ClientError.h"
#include "DataSetPool.h"
#include "Dm.h"

#include <exception>

namespace nv {

namespace {

// Calls edit() only outside Edit and Insert, so a record that is already being edited or inserted
// keeps its state.
void ensureEditing(ClientDataSet& target) {
    if (target.state() != DataSetState::Edit && target.state() != DataSetState::Insert)
        target.edit();
}

QVariant typedEmpty(const Field& field) {
    // Text is tested before numeric, so a field that reports both reads as an empty text rather
    // than 0.
    if (field.isText())
        return QString(QLatin1String(""));
    if (field.isNumeric() || field.dataType() == FieldType::Boolean)
        return 0;
    return QVariant();
}

QStringList splitNames(const QString& fieldNames) {
    // SkipEmptyParts drops empty names: "A;;B;" gives two names. The name count is what
    // FetchRowIntoFields checks against the column count.
    return fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

QVariant QueryValue(TData& data, const QString& sql) {
    PooledDataSet query(data);
    ClientDataSet& result = query.open(sql);
    // A statement with no columns gives null before field(0) is touched.
    if (result.fieldCount() == 0)
        return QVariant();
    const Field& first = result.field(0);
    if (result.isEmpty())
        return typedEmpty(first);
    return first.value();
}

bool ExecSql(TData& data, const QString& sql) {
    PooledDataSet command(data);
    try {
        // Only std::exception is caught; anything else thrown here reaches the caller.
        command->setCommandText(sql);
        command->execute();
        return true;
    } catch (const std::exception&) {
        return false; // the dataset goes back to the pool closed
    }
}

void ExecSqlBatch(TData& data, const QStringList& statements) {
    if (statements.isEmpty())
        return;
    QVector<wire::ExecuteRequest> requests;
    requests.reserve(statements.size());
    for (const QString& sql : statements)
        requests.append(wire::ExecuteRequest{QString(), sql, {}});
    // All statements travel in this one remote call, so nothing is sent when the list is empty.
    data.cn.remote().executeBatch(data.Tmp.providerName(), requests);
}

int FetchRowIntoFields(TData& data, const QString& sql, ClientDataSet& target, const QString& fieldNames,
                       bool clearWhenEmpty) {
    PooledDataSet query(data);
    ClientDataSet& result = query.open(sql);
    const QStringList names = splitNames(fieldNames);
    if (result.isEmpty()) {
        if (!clearWhenEmpty)
            return 0;
        // Each named field puts the target into edit mode, even a field that is neither numeric
        // nor text (a date, say), whose value is left as it was.
        for (const QString& name : names) {
            ensureEditing(target);
            Field& field = target.fieldByName(name);
            if (field.isNumeric())
                field.setValue(0);
            else if (field.isText())
                field.setValue(QString(QLatin1String("")));
        }
        return 0;
    }
    // Extra columns are ignored. Too few columns throw before any target field is written or edit
    // mode is entered.
    if (names.size() > result.fieldCount())
        throw ClientError(QStringLiteral("FetchRowIntoFields: the statement gives %1 columns for %2 fields")
                              .arg(result.fieldCount())
                              .arg(names.size()));
    // Names map to columns by position, not by column name: "A;B" copies column 0 into A and
    // column 1 into B.
    for (int k = 0; k < names.size(); ++k) {
        ensureEditing(target);
        target.fieldByName(names[k]).setValue(result.field(k).value());
    }
    return 1;
}

} // namespace nv
