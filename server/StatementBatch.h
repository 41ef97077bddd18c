#pragma once

#include "wire/Protocol.h"

#include <QVariant>
#include <QVector>

namespace nv {

class Provider;

/// One statement of a batch: its text and, optionally, named parameters.
struct BatchStatement {
    QString sql;
    QVariantMap params;
};

/// Reads the statements of the call ExecBatch: an array whose items are texts (a statement without
/// parameters) or maps {"sql": text, "params": map}. Throws EngineError for anything else or an empty
/// statement text.
QVector<BatchStatement> batchStatementsFromArgument(const QVariant& argument);

/// Runs the statements one after the other on the provider's database inside one transaction, each
/// as the provider's execute runs it (statement rule and log included). All are committed or, at the
/// first failure, none: the transaction rolls back and that failure's EngineError (text and code)
/// propagates. Statements that end or open a transaction themselves are refused before anything runs.
/// Returns the rows each statement affected, in order.
QVector<qint64> executeBatch(Provider& provider, const QVector<BatchStatement>& statements);

} // namespace nv
