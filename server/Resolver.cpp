#include "Resolver.h"

#include "BaseTable.h"
#include "ServerMessages.h"
#include "engine/SqlIdentifier.h"

#include <algorithm>

namespace nv {

namespace {

QString affectedMessage(qint64 affected) {
    if (affected == 0)
        return msg::recordChanged();
    if (affected > 1)
        return msg::moreThanOneRecord();
    return QString();
}

bool isDeferred(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<wire::DeferredValue>();
}

bool isNullValue(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

/// The value to bind: nulls of every kind become one null.
QVariant bindable(const QVariant& value) {
    return isNullValue(value) ? QVariant() : value;
}

/// A row whose value of a column is needed but was never fetched by the client.
QString notFetchedMessage(const QString& column) {
    return QStringLiteral("The value of column '%1' was not fetched and cannot be used to write the row.")
        .arg(column);
}

QString malformedRowMessage() {
    return QStringLiteral("The change set row does not match its column list.");
}

} // namespace

struct Resolver::Plan {
    UpdateMode mode = UpdateMode::All;
    QString table;
    QStringList names; ///< the change set's column names
    QVector<ColumnRole> roles;
    QString autoNumberColumn; ///< name reported for the auto-number value of an inserted row; empty: none
};

Resolver::Resolver(Connection& connection, const StatementGate& gate)
    : m_connection(connection), m_gate(gate) {}

Resolver::~Resolver() = default;

Resolver::Plan Resolver::plan(const ProviderDef& provider, const QString& sql,
                              const wire::ChangeSet& changes) {
    Plan plan;
    plan.mode = provider.mode;
    plan.table = baseTableOf(sql);
    if (plan.table.isEmpty())
        throw EngineError(QStringLiteral("Unable to find the table to update: the query text of %1 names no "
                                         "table after FROM.")
                              .arg(provider.name));
    const ColumnList baseColumns = m_connection.tableColumns(plan.table);
    QStringList names;
    names.reserve(changes.columns.size());
    for (const ColumnInfo& column : changes.columns)
        names.append(column.name);
    plan.roles = columnRoles(provider, names, baseColumns, plan.table);
    plan.names = names;
    for (const ColumnInfo& base : baseColumns) {
        if (base.type != FieldType::AutoNumber && !base.has(ColumnAutoNumber))
            continue;
        // Reported under the client's spelling when the change set carries the column.
        plan.autoNumberColumn = base.name;
        for (int i = 0; i < plan.roles.size(); ++i)
            if (plan.roles[i].baseIndex >= 0 && plan.roles[i].baseName == base.name)
                plan.autoNumberColumn = names[i];
        break;
    }
    return plan;
}

qint64 Resolver::run(const QString& sql, const QVariantList& values) {
    m_gate.admit(sql);
    std::shared_ptr<Statement>& statement = m_statements[sql];
    if (!statement)
        statement = std::shared_ptr<Statement>(m_connection.prepareNative(sql));
    statement->reset();
    statement->clearBindings();
    for (int i = 0; i < values.size(); ++i)
        statement->bind(i + 1, values[i]);
    while (statement->step()) {
    }
    const qint64 affected = statement->rowsAffected();
    statement->reset();
    return affected;
}

QString Resolver::insertRow(const Plan& plan, const wire::ChangeRow& row, int index,
                            wire::ApplyAnswer& answer) {
    if (row.current.size() != plan.roles.size())
        return malformedRowMessage();
    QStringList columns;
    QStringList markers;
    QVariantList values;
    for (int i = 0; i < plan.roles.size(); ++i) {
        const ColumnRole& role = plan.roles[i];
        const QVariant& value = row.current[i];
        if (role.unknown && !isNullValue(value))
            return msg::fieldNotFound(plan.names[i]); // nothing of the row is dropped silently
        if (!role.update || isNullValue(value))
            continue;
        if (isDeferred(value))
            return notFetchedMessage(role.baseName);
        columns.append(quoteIdentifier(role.baseName));
        markers.append(QStringLiteral("?"));
        values.append(value);
    }
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("insert into %1 default values").arg(quoteIdentifier(plan.table))
                            : QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(quoteIdentifier(plan.table), columns.join(QStringLiteral(", ")),
                                       markers.join(QStringLiteral(", ")));
    // Like an update or a delete, an insert must write exactly one row.
    if (QString problem = affectedMessage(run(sql, values)); !problem.isEmpty())
        return problem;
    if (!plan.autoNumberColumn.isEmpty())
        answer.assigned.append({index, plan.autoNumberColumn, m_connection.lastInsertId()});
    return QString();
}

namespace {

/// Whether column i of a modified row changed.
bool changedAt(const wire::ChangeRow& row, int i) {
    if (row.changed.size() == row.current.size())
        return row.changed[i];
    return !(row.original[i] == row.current[i]);
}

/// The WHERE clause that locates a row by its values as first read, or an error text.
QString whereClause(const QVector<ColumnRole>& roles, const wire::ChangeRow& row, UpdateMode mode,
                    QVariantList& values, QString& error) {
    QStringList terms;
    for (int i = 0; i < roles.size(); ++i) {
        const ColumnRole& role = roles[i];
        // Mode Changed adds the columns that changed (blob and memo values never locate a row).
        const bool locates =
            role.where || (mode == UpdateMode::Changed && row.kind == wire::ChangeKind::Modify &&
                           role.update && !role.lob && changedAt(row, i));
        if (!locates)
            continue;
        const QVariant& value = row.original[i];
        if (isDeferred(value)) {
            error = notFetchedMessage(role.baseName);
            return QString();
        }
        // "IS ?" matches a null as first read as well as any other value: one statement text per shape.
        terms.append(quoteIdentifier(role.baseName) + QStringLiteral(" is ?"));
        values.append(bindable(value));
    }
    if (terms.isEmpty())
        error = msg::noKey();
    return terms.join(QStringLiteral(" and "));
}

} // namespace

QString Resolver::modifyRow(const Plan& plan, const wire::ChangeRow& row) {
    if (row.current.size() != plan.roles.size() || row.original.size() != plan.roles.size() ||
        (!row.changed.isEmpty() && row.changed.size() != plan.roles.size()))
        return malformedRowMessage();
    QStringList assignments;
    QVariantList values;
    QString withheldChange;
    for (int i = 0; i < plan.roles.size(); ++i) {
        const ColumnRole& role = plan.roles[i];
        if (role.unknown && changedAt(row, i))
            return msg::fieldNotFound(plan.names[i]);
        if (role.withheld && changedAt(row, i))
            withheldChange = role.baseName;
        if (!role.update || !changedAt(row, i))
            continue;
        if (isDeferred(row.current[i]))
            return notFetchedMessage(role.baseName);
        assignments.append(quoteIdentifier(role.baseName) + QStringLiteral(" = ?"));
        values.append(bindable(row.current[i]));
    }
    // A row whose only change is to a column the server keeps to itself did not apply: say so.
    if (assignments.isEmpty() && !withheldChange.isEmpty())
        return msg::fieldNotWritable(withheldChange);
    if (assignments.isEmpty())
        return QString(); // nothing of the table changed
    QString error;
    const QString where = whereClause(plan.roles, row, plan.mode, values, error);
    if (!error.isEmpty())
        return error;
    const QString sql = QStringLiteral("update %1 set %2 where %3")
                            .arg(quoteIdentifier(plan.table), assignments.join(QStringLiteral(", ")), where);
    return affectedMessage(run(sql, values));
}

QString Resolver::deleteRow(const Plan& plan, const wire::ChangeRow& row) {
    if (row.original.size() != plan.roles.size())
        return malformedRowMessage();
    QVariantList values;
    QString error;
    const QString where = whereClause(plan.roles, row, plan.mode, values, error);
    if (!error.isEmpty())
        return error;
    const QString sql = QStringLiteral("delete from %1 where %2").arg(quoteIdentifier(plan.table), where);
    return affectedMessage(run(sql, values));
}

QString Resolver::applyRow(const Plan& plan, const wire::ChangeSet& changes, int index,
                           wire::ApplyAnswer& answer) {
    const wire::ChangeRow& row = changes.rows[index];
    switch (row.kind) {
    case wire::ChangeKind::Insert:
        return insertRow(plan, row, index, answer);
    case wire::ChangeKind::Modify:
        return modifyRow(plan, row);
    case wire::ChangeKind::Delete:
        return deleteRow(plan, row);
    }
    return malformedRowMessage();
}

bool Resolver::applyRows(const Plan& plan, const wire::ChangeSet& changes, int maxErrors,
                         wire::ApplyAnswer& answer) {
    for (int index = 0; index < changes.rows.size(); ++index) {
        QString message;
        {
            Savepoint savepoint(m_connection, QStringLiteral("nv_row"));
            const qsizetype assignedBefore = answer.assigned.size();
            try {
                message = applyRow(plan, changes, index, answer);
            } catch (const EngineError& error) {
                message = error.message();
                // Some failures end the whole transaction in the engine; nothing of the set can be kept.
                if (!m_connection.inTransaction())
                    throw;
            }
            if (message.isEmpty()) {
                savepoint.release();
            } else {
                savepoint.rollback();
                answer.assigned.resize(assignedBefore);
            }
        }
        if (!message.isEmpty()) {
            answer.failed.append({index, message});
            if (maxErrors >= 0 && answer.failed.size() > maxErrors)
                return false;
        }
    }
    return true;
}

wire::ApplyAnswer Resolver::apply(const ProviderDef& provider, const QString& sql,
                                  const wire::ChangeSet& changes, int maxErrors) {
    const Plan thePlan = plan(provider, sql, changes);
    wire::ApplyAnswer answer;
    Transaction transaction(m_connection);
    if (applyRows(thePlan, changes, maxErrors, answer)) {
        transaction.commit();
        return answer;
    }
    // Too many failures: nothing of the set is kept, and every row is reported as not written.
    answer.assigned.clear();
    QVector<wire::FailedRow> failed;
    for (int index = 0; index < changes.rows.size(); ++index) {
        const auto it = std::find_if(answer.failed.cbegin(), answer.failed.cend(),
                                     [&](const wire::FailedRow& row) { return row.index == index; });
        failed.append(it != answer.failed.cend() ? *it : wire::FailedRow{index, msg::notApplied()});
    }
    answer.failed = failed;
    return answer; // the transaction rolls back here
}

wire::ApplyAllAnswer Resolver::applyAll(const QVector<ResolveTarget>& targets) {
    QVector<Plan> plans;
    plans.reserve(targets.size());
    for (const ResolveTarget& target : targets)
        plans.append(plan(*target.provider, target.sql, *target.changes));
    wire::ApplyAllAnswer answer;
    answer.sets.resize(targets.size());
    bool allWritten = true;
    Transaction transaction(m_connection);
    for (int i = 0; i < targets.size(); ++i) {
        // No error limit: every row is tried, so that the answer lists all the failures.
        const bool completed = applyRows(plans[i], *targets[i].changes, -1, answer.sets[i]);
        allWritten = allWritten && completed && answer.sets[i].failed.isEmpty();
    }
    if (allWritten) {
        transaction.commit();
        return answer;
    }
    for (wire::ApplyAnswer& set : answer.sets)
        set.assigned.clear();
    return answer; // rolled back: all or nothing
}

} // namespace nv
