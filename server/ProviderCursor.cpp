/*
 * Implements the cursor over a provider's running statement. The constructor steps once to learn
 * the types of expression columns and whether any row exists, then builds the delivered column
 * descriptions and a withheld mask from each column's origin. readPacket hands the current row to
 * a callback and then advances. advance releases the statement when stepping ends or throws, so a
 * null statement marks the end for every reader. currentRow and readRows turn the current row into
 * QVariant values.
 */
#include "ProviderCursor.h"

#include "WithheldColumns.h"
#include "core/ScopeGuard.h"

namespace nv {

ProviderCursor::ProviderCursor(std::unique_ptr<Statement> statement, QVector<int> sourceColumns,
                               QVector<bool> deferred, QVector<std::uint8_t> flags)
    : m_statement(std::move(statement)), m_sourceColumns(std::move(sourceColumns)),
      m_deferred(std::move(deferred)) {
    Q_ASSERT(m_sourceColumns.size() == m_deferred.size() && m_sourceColumns.size() == flags.size());
    // Stepping first settles the types of expression columns and tells at once whether rows follow.
    const bool hasRow = m_statement->step();
    const ColumnList& source = m_statement->columns();
    m_columns.reserve(m_sourceColumns.size());
    m_withheld.reserve(m_sourceColumns.size());
    for (int i = 0; i < m_sourceColumns.size(); ++i) {
        ColumnInfo column = source.value(m_sourceColumns[i]);
        column.flags = flags[i];
        m_columns.append(column);
        const ColumnOrigin origin = m_statement->columnOrigin(m_sourceColumns[i]);
        // Decided by where the value comes from, not by the delivered name, so an alias or a view
        // over a withheld column is still caught.
        m_withheld.append(isWithheldColumn(origin.table, origin.column));
    }
    if (!hasRow)
        m_statement.reset();
}

ProviderCursor::~ProviderCursor() = default;

void ProviderCursor::advance() {
    // Whether it ends or fails, a statement with no more rows is released at once.
    ScopeGuard release([this] { m_statement.reset(); });
    // If step() throws, the guard still releases the statement, so the exception leaves the cursor
    // at its end; the guard is dismissed only when another row stands.
    if (m_statement->step())
        release.dismiss();
}

int ProviderCursor::readPacket(int maxRows, const std::function<void(const Statement&)>& onRow) {
    int count = 0;
    // A negative maxRows reads until the end; zero reads nothing and returns 0.
    while (m_statement && (maxRows < 0 || count < maxRows)) {
        onRow(*m_statement);
        ++count;
        advance();
    }
    return count;
}

QVector<wire::Row> ProviderCursor::readRows(int maxRows) {
    QVector<wire::Row> rows;
    readPacket(maxRows, [&](const Statement&) { rows.append(currentRow()); });
    return rows;
}

wire::Row ProviderCursor::currentRow() const {
    wire::Row row;
    if (!m_statement)
        return row;
    row.reserve(m_sourceColumns.size());
    for (int i = 0; i < m_sourceColumns.size(); ++i) {
        const int source = m_sourceColumns[i];
        // Withheld is tested before deferred, so a withheld blob is delivered as null rather than
        // as a deferred marker.
        if (m_withheld[i])
            row.append(QVariant());
        else if (m_deferred[i] && m_statement->kind(source) != ValueKind::Null)
            row.append(QVariant::fromValue(wire::DeferredValue{}));
        else
            row.append(m_statement->value(source));
    }
    return row;
}

} // namespace nv
