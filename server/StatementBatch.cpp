/*
 * Reads the ExecBatch argument into statements and runs them through the provider's execute inside
 * one transaction. Every statement is checked for transaction keywords before the first one runs,
 * so a refused batch changes nothing.
 */
#include "StatementBatch.h"

#include "Provider.h"
#include "engine/Engine.h"
#include "engine/EngineError.h"

#include <QRegularExpression>

namespace nv {

namespace {

/// Whether the statement controls the transaction itself (which would commit or undo part of a batch).
bool controlsTransaction(const QString& sql) {
    // The pattern is anchored at the start after blanks and ended by a word boundary: "Commit;"
    // matches, while "ending" and an update that mentions commit further on do not.
    static const QRegularExpression keyword(
        QStringLiteral("^\\s*(begin|commit|end|rollback|savepoint|release)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return keyword.match(sql).hasMatch();
}

[[noreturn]] void badStatement(int index) {
    // The index shown is one-based.
    throw EngineError(QStringLiteral("Statement %1 of the batch is not a statement text.").arg(index + 1));
}

} // namespace

QVector<BatchStatement> batchStatementsFromArgument(const QVariant& argument) {
    if (argument.typeId() != QMetaType::QVariantList)
        throw EngineError(QStringLiteral("The batch must be a list of statements."));
    const QVariantList items = argument.toList();
    QVector<BatchStatement> statements;
    statements.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const QVariant& item = items[i];
        BatchStatement statement;
        if (item.typeId() == QMetaType::QString) {
            statement.sql = item.toString();
        } else if (item.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = item.toMap();
            const QVariant sql = map.value(QStringLiteral("sql"));
            const QVariant params = map.value(QStringLiteral("params"));
            // In a map, sql must be a text; params may be missing but, when present, must be a
            // map.
            if (sql.typeId() != QMetaType::QString ||
                (params.isValid() && params.typeId() != QMetaType::QVariantMap))
                badStatement(i);
            statement.sql = sql.toString();
            statement.params = params.toMap();
        } else {
            badStatement(i);
        }
        // A text of only blanks counts as empty.
        if (statement.sql.trimmed().isEmpty())
            badStatement(i);
        statements.append(statement);
    }
    return statements;
}

QVector<qint64> executeBatch(Provider& provider, const QVector<BatchStatement>& statements) {
    for (const BatchStatement& statement : statements)
        if (controlsTransaction(statement.sql))
            throw EngineError(
                QStringLiteral("A batch runs in its own transaction: \"%1\" is not allowed in it.")
                    .arg(statement.sql.trimmed()));
    QVector<qint64> affected;
    // An empty batch returns an empty list without opening a transaction.
    if (statements.isEmpty())
        return affected;
    affected.reserve(statements.size());
    Connection& connection = provider.connection();
    Transaction transaction(connection);
    for (const BatchStatement& statement : statements) {
        wire::ExecuteRequest request;
        request.provider = provider.def().name;
        request.sql = statement.sql;
        request.params = statement.params;
        affected.append(provider.execute(request)); // a failure rolls the whole batch back
    }
    // Reached only when every statement has returned; the affected counts are in statement order.
    transaction.commit();
    return affected;
}

} // namespace nv
