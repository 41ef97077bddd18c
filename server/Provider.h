#pragma once

#include "DatabaseAccess.h"
#include "ProviderCatalogue.h"
#include "ProviderCursor.h"
#include "wire/Protocol.h"

#include <memory>

namespace nv {

/// One provider of one remote-object instance with its query's state: the current SQL text (designed,
/// or the last text a request assigned), the filter set by SetFilter and the open result.
class Provider {
public:
    Provider(const ProviderDef& def, DatabaseAccess access);
    ~Provider();
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    const ProviderDef& def() const { return m_def; }
    /// The query's current text (empty when none was designed or sent yet).
    const QString& sql() const { return m_sql; }
    const QString& filter() const { return m_filter; }
    Connection& connection() const { return m_access.connection(); }
    const StatementGate& gate() const { return m_access.gate; }

    /// Opens the query: assigns the request's SQL text, closes an earlier result, runs the text (through
    /// the gate) and reads the first packet. Throws EngineError.
    wire::OpenAnswer open(const wire::OpenRequest& request);
    /// Like open(), but leaves the rows to the caller: the returned cursor stands on the first row.
    ProviderCursor& openCursor(const wire::OpenRequest& request);
    /// The next packet of the open result; the result is closed after its last row.
    wire::FetchAnswer fetch();
    /// The open result, or null when the query is closed or every row has been read.
    ProviderCursor* cursor() const;
    /// Runs the text as a command (assigning it as the query's text); returns the rows affected.
    qint64 execute(const wire::ExecuteRequest& request);
    /// A blob or memo value of a row of the base table, located by the given columns' values.
    QVariant blob(const wire::BlobRequest& request);
    /// Closes the open result; the SQL text stays.
    void close();
    /// Closes the open result and the connection it was read on (the database is about to change).
    void release();
    /// Filters the rows of the following opens: a row is delivered only when the expression holds.
    /// An empty expression switches filtering off.
    void setFilter(const QString& expression);
    /// The text that runs for an open: the current text, restricted by the filter when one is set.
    QString openText() const;

private:
    void assignSql(const std::optional<QString>& sql);

    const ProviderDef& m_def;
    DatabaseAccess m_access;
    QString m_sql;
    QString m_filter;
    int m_packetRows = -1;
    std::unique_ptr<Connection> m_reader; ///< where results are read; declared before the cursor it outlives
    std::unique_ptr<ProviderCursor> m_cursor;
};

} // namespace nv
