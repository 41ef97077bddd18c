/*
 * Runs one provider's SQL and hands out its rows. openCursor() settles the text (designed, sent,
 * or wrapped by the filter), admits it through the gate, prepares and binds it on a reader
 * connection, and maps result columns to delivered ones with their roles. open() and fetch() read
 * packets from the single held cursor and drop it at its end. execute() and blob() use the
 * access's own connection and leave no result open.
 */
#include "Provider.h"

#include "BaseTable.h"
#include "ColumnRoles.h"
#include "ServerMessages.h"
#include "WithheldColumns.h"
#include "core/ScopeGuard.h"
#include "engine/SqlIdentifier.h"

namespace nv {

namespace {

/// The columns of the base table `table`, or none when the text names no table that exists.
ColumnList baseColumnsOf(Connection& connection, const QString& table) {
    // If either check fails, the result is an empty list rather than a request to the connection
    // for a table it does not have.
    if (table.isEmpty() || !connection.hasTable(table))
        return {};
    return connection.tableColumns(table);
}

QString withoutTrailingSemicolons(QString sql) {
    // Strips trailing semicolons and whitespace in any mix, so "select 1 ;\n" becomes "select 1".
    // This lets the text sit inside the parentheses that openText() adds.
    while (!sql.isEmpty() && (sql.back() == QLatin1Char(';') || sql.back().isSpace()))
        sql.chop(1);
    return sql;
}

} // namespace

Provider::Provider(const ProviderDef& def, DatabaseAccess access) : m_def(def), m_access(std::move(access)) {
    m_sql = m_def.designedSql;
}

Provider::~Provider() = default;

void Provider::assignSql(const std::optional<QString>& sql) {
    if (!sql)
        return;
    // Blank text, or text equal to the designed text once whitespace is collapsed and case is
    // ignored, is accepted and changes nothing. Any other text throws.
    if (m_def.fixedSql) {
        // The account-set list reads its own table only; the system database holds nothing else for clients.
        if (!sql->trimmed().isEmpty() &&
            sql->simplified().compare(m_def.designedSql.simplified(), Qt::CaseInsensitive) != 0)
            throw EngineError(
                QStringLiteral("%1 serves only its own query \"%2\".").arg(m_def.name, m_def.designedSql));
        return;
    }
    m_sql = *sql;
}

QString Provider::openText() const {
    if (m_filter.isEmpty())
        return m_sql;
    // With m_sql "select * from t;" and filter "a > 1", this gives "select * from (select * from
    // t) where a > 1". Only opens use it; execute() and blob() run m_sql unfiltered.
    return QStringLiteral("select * from (") + withoutTrailingSemicolons(m_sql) + QStringLiteral(") where ") +
           m_filter;
}

ProviderCursor& Provider::openCursor(const wire::OpenRequest& request) {
    // -1 reads all rows and 0 reads only the columns. Any lower value is refused before the text
    // or the result changes.
    if (request.packetRows < -1)
        throw EngineError(QStringLiteral("Invalid packet size %1: -1 (all rows) or a number of rows.")
                              .arg(request.packetRows));
    assignSql(request.sql);
    // The earlier result is dropped before any check below can throw, so a failed open leaves the
    // query closed.
    m_cursor.reset(); // a new open closes the earlier result first
    if (m_sql.trimmed().isEmpty())
        throw EngineError(msg::noCommandText());
    m_packetRows = request.packetRows;

    // The reader connection is opened on the first open and kept for later ones until release().
    if (!m_reader)
        m_reader = m_access.openReader();
    Connection& connection = *m_reader;
    const QString text = openText();
    m_access.gate.admit(text);
    std::unique_ptr<Statement> statement = connection.prepare(text);
    statement->bindAll(request.params);
    if (statement->columnCount() == 0) {
        // Not a query: it runs, as the engine would run it, but yields no result to open.
        while (statement->step()) {
        }
        throw EngineError(QStringLiteral("CommandText does not return a result set."));
    }

    const ColumnList& result = statement->columns();
    QVector<int> sourceColumns;
    QStringList names;
    if (m_def.declared.isEmpty()) {
        for (int i = 0; i < result.size(); ++i) {
            sourceColumns.append(i);
            names.append(result[i].name);
        }
    } else {
        // A query that declares its columns delivers exactly those, in its order, whatever its text.
        for (const QString& declared : m_def.declared) {
            int found = -1;
            // The first column that matches, ignoring case, wins. The delivered name is the
            // result's spelling, not the declared one.
            for (int i = 0; i < result.size() && found < 0; ++i)
                if (result[i].name.compare(declared, Qt::CaseInsensitive) == 0)
                    found = i;
            if (found < 0)
                throw EngineError(msg::fieldNotFound(declared));
            sourceColumns.append(found);
            names.append(result[found].name);
        }
    }

    // Roles come from the unfiltered text, so a filter never changes which base table the columns
    // are matched against.
    const QString baseTable = baseTableOf(m_sql);
    const QVector<ColumnRole> roles =
        columnRoles(m_def, names, baseColumnsOf(connection, baseTable), baseTable);
    QVector<bool> deferred;
    QVector<std::uint8_t> flags;
    for (int i = 0; i < roles.size(); ++i) {
        const ColumnRole& role = roles[i];
        // deferred marks large-object columns. Of the result's own flags, only the auto-number bit
        // is kept; the rest come from the role.
        deferred.append(role.lob);
        // An auto-number of a joined table stays marked as one (and is read-only as every joined column).
        flags.append(columnFlags(role) | (result[sourceColumns[i]].flags & ColumnAutoNumber));
    }
    m_cursor = std::make_unique<ProviderCursor>(std::move(statement), sourceColumns, deferred, flags);
    return *m_cursor;
}

wire::OpenAnswer Provider::open(const wire::OpenRequest& request) {
    ProviderCursor& cursor = openCursor(request);
    wire::OpenAnswer answer;
    answer.columns = cursor.columns();
    // A packet size of 0 skips the read, and the lines below drop the cursor, so the answer holds
    // only column descriptions with last set.
    if (request.packetRows != 0)
        answer.rows = cursor.readRows(request.packetRows);
    // A packet size of 0 asks for the column descriptions only.
    if (request.packetRows == 0 || cursor.atEnd())
        m_cursor.reset();
    answer.last = !m_cursor;
    return answer;
}

ProviderCursor* Provider::cursor() const {
    return m_cursor && !m_cursor->atEnd() ? m_cursor.get() : nullptr;
}

wire::FetchAnswer Provider::fetch() {
    if (!cursor())
        throw EngineError(msg::closedDataset(), errc::datasetClosed);
    wire::FetchAnswer answer;
    // If readRows throws, the guard drops the cursor, so a later fetch reports a closed dataset.
    // Dismissing the guard after success keeps the cursor.
    ScopeGuard dropCursor([this] { m_cursor.reset(); }); // a failed read ends the query
    answer.rows = m_cursor->readRows(m_packetRows);
    dropCursor.dismiss();
    if (m_cursor->atEnd())
        m_cursor.reset();
    answer.last = !m_cursor;
    return answer;
}

qint64 Provider::execute(const wire::ExecuteRequest& request) {
    if (m_def.fixedSql)
        throw EngineError(QStringLiteral("%1 runs no commands.").arg(m_def.name));
    // Empty request text reruns the current text. Sent text becomes the query's text, and later
    // opens use it too.
    if (!request.sql.isEmpty())
        m_sql = request.sql;
    m_cursor.reset();
    if (m_sql.trimmed().isEmpty())
        throw EngineError(msg::noCommandText());
    // Commands run on the access's connection, not on the reader that opens use.
    Connection& connection = m_access.connection();
    m_access.gate.admit(m_sql);
    std::unique_ptr<Statement> statement = connection.prepare(m_sql);
    statement->bindAll(request.params);
    while (statement->step()) {
    }
    return statement->rowsAffected();
}

QVariant Provider::blob(const wire::BlobRequest& request) {
    Connection& connection = m_access.connection();
    const QString table = baseTableOf(m_sql);
    const ColumnList columns = table.isEmpty() ? ColumnList() : connection.tableColumns(table);
    if (table.isEmpty())
        throw EngineError(msg::noCommandText());
    const ColumnInfo* wanted = nullptr;
    for (const ColumnInfo& column : columns)
        if (column.name.compare(request.column, Qt::CaseInsensitive) == 0)
            wanted = &column;
    if (!wanted)
        throw EngineError(msg::fieldNotFound(request.column));
    // A withheld column is as the results deliver it: null, and no help in locating a row.
    if (isWithheldColumn(table, wanted->name))
        return QVariant();

    QStringList terms;
    QVariantList values;
    // Each locate entry adds one term for the first matching column that is not a blob, memo or
    // withheld column. Entries that match no such column are dropped silently, so there may be
    // fewer terms than entries.
    for (auto it = request.locate.cbegin(); it != request.locate.cend(); ++it) {
        for (const ColumnInfo& column : columns) {
            if (column.name.compare(it.key(), Qt::CaseInsensitive) != 0 || column.type == FieldType::Blob ||
                column.type == FieldType::Memo || isWithheldColumn(table, column.name))
                continue;
            terms.append(quoteIdentifier(column.name) + QStringLiteral(" is ?"));
            values.append(it.value().isNull() ? QVariant() : it.value());
            break;
        }
    }
    if (terms.isEmpty())
        throw EngineError(msg::noKey());
    const QString sql =
        QStringLiteral("select %1 from %2 where %3")
            .arg(quoteIdentifier(wanted->name), quoteIdentifier(table), terms.join(QStringLiteral(" and ")));
    m_access.gate.admit(sql);
    std::unique_ptr<Statement> statement = connection.prepareNative(sql);
    for (int i = 0; i < values.size(); ++i)
        statement->bind(i + 1, values[i]);
    // If no row matches, the located row is gone or its values changed. If several rows match,
    // only the first row's value is returned.
    if (!statement->step())
        throw EngineError(msg::recordChanged(), errc::recordChanged);
    return statement->value(0);
}

void Provider::close() {
    m_cursor.reset();
}

void Provider::release() {
    m_cursor.reset();
    // The cursor goes first because its statement was prepared on the reader connection.
    m_reader.reset();
}

void Provider::setFilter(const QString& expression) {
    m_filter = expression.trimmed();
}

} // namespace nv
