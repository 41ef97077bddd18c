#pragma once

#include "ColumnRoles.h"
#include "ProviderCatalogue.h"
#include "StatementRule.h"
#include "engine/Engine.h"
#include "wire/Protocol.h"

#include <QHash>
#include <memory>

namespace nv {

/// One change set with the provider it was made on and that provider's current SQL text.
struct ResolveTarget {
    const ProviderDef* provider = nullptr;
    QString sql;
    const wire::ChangeSet* changes = nullptr;
};

/// Turns change sets into INSERT, UPDATE and DELETE statements on the base table of the provider's
/// query (the first table after FROM) and runs them in one transaction (BEGIN IMMEDIATE), each row in
/// a savepoint of its own. Values are bound as parameters; rows are located with null-safe "IS ?"
/// comparisons, one prepared statement per statement text. Every statement passes the gate right
/// before it runs.
class Resolver {
public:
    Resolver(Connection& connection, const StatementGate& gate);
    ~Resolver();
    Resolver(const Resolver&) = delete;
    Resolver& operator=(const Resolver&) = delete;

    /// Applies one change set. A row that fails is undone alone and reported with its message; a row
    /// whose UPDATE or DELETE touches more than one record is undone alone too. The other rows are
    /// committed together, unless more rows failed than `maxErrors` allows (-1: no limit): then nothing
    /// is committed and every row is reported. Throws EngineError when the change set cannot be
    /// applied at all (no base table, the transaction cannot begin or commit).
    wire::ApplyAnswer apply(const ProviderDef& provider, const QString& sql, const wire::ChangeSet& changes,
                            int maxErrors);

    /// Applies several change sets in one transaction: committed when every row of every set
    /// succeeded, otherwise rolled back entirely (the answer names the rows that failed; no auto-number
    /// values are reported then).
    wire::ApplyAllAnswer applyAll(const QVector<ResolveTarget>& targets);

private:
    struct Plan;

    Plan plan(const ProviderDef& provider, const QString& sql, const wire::ChangeSet& changes);
    /// Applies every row of one set inside the open transaction; stops early once `maxErrors` is
    /// exceeded (returns false then).
    [[nodiscard]] bool applyRows(const Plan& plan, const wire::ChangeSet& changes, int maxErrors,
                                 wire::ApplyAnswer& answer);
    /// Writes one row; returns an empty text on success or the row's error message.
    QString applyRow(const Plan& plan, const wire::ChangeSet& changes, int index, wire::ApplyAnswer& answer);
    QString insertRow(const Plan& plan, const wire::ChangeRow& row, int index, wire::ApplyAnswer& answer);
    QString modifyRow(const Plan& plan, const wire::ChangeRow& row);
    QString deleteRow(const Plan& plan, const wire::ChangeRow& row);
    /// Runs a generated statement with its values; returns the rows affected.
    [[nodiscard]] qint64 run(const QString& sql, const QVariantList& values);

    Connection& m_connection;
    const StatementGate& m_gate;
    QHash<QString, std::shared_ptr<Statement>> m_statements;
};

} // namespace nv
