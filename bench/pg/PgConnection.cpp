/*
 * Wraps libpq for the PostgreSQL benchmarks. PgResult owns one PGresult and clears it when
 * destroyed or replaced. PgConnection connects in its constructor and throws PgError on failure.
 * exec, prepare and execPrepared all pass libpq's raw result through checked, which takes
 * ownership before testing the status, so a failing result is freed while the error propagates.
 * conninfoValues reads a connection string apart without connecting.
 */
#include "PgConnection.h"

#include <libpq-fe.h>

namespace nv::bench {

PgResult::~PgResult() {
    if (m_result)
        PQclear(m_result);
}

// The self-check matters: without it the result would be cleared and then taken back as a dangling
// pointer.
PgResult& PgResult::operator=(PgResult&& other) noexcept {
    if (this != &other) {
        if (m_result)
            PQclear(m_result);
        m_result = std::exchange(other.m_result, nullptr);
    }
    return *this;
}

int PgResult::rows() const {
    return m_result ? PQntuples(m_result) : 0;
}

int PgResult::columns() const {
    return m_result ? PQnfields(m_result) : 0;
}

// There is no null check on m_result, so the caller must pass a row and column inside rows() and
// columns().
QByteArray PgResult::value(int row, int column) const {
    return QByteArray(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

bool PgResult::isNull(int row, int column) const {
    return PQgetisnull(m_result, row, column) != 0;
}

// PQcmdTuples gives the count as text; commands without a count give an empty string, which
// toLongLong turns into 0.
qint64 PgResult::affected() const {
    return m_result ? QByteArray(PQcmdTuples(m_result)).toLongLong() : 0;
}

PgConnection::PgConnection(const QString& conninfo) {
    m_conn = PQconnectdb(conninfo.toUtf8().constData());
    // PQconnectdb returns a connection object even when it fails, so its message is read before
    // PQfinish frees it.
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw PgError(QStringLiteral("cannot connect to PostgreSQL (%1): %2").arg(conninfo, message));
    }
    // Statements go out through toUtf8 and values come back through fromUtf8, so both sides must
    // agree on UTF-8.
    PQsetClientEncoding(m_conn, "UTF8");
    // Notices ("table does not exist, skipping") would mix with the benchmark's figures.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
    if (m_conn)
        PQfinish(m_conn);
}

PgResult PgConnection::checked(pg_result* raw, const QString& what) {
    // Wrapped first, so the result is cleared even when the throw below leaves this function.
    PgResult result(raw);
    // A null result, for example from a lost connection, counts as fatal, and the message then
    // comes from the connection.
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    // COPY_IN is accepted so that "COPY … FROM STDIN" returns normally and the caller can stream
    // rows.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_COPY_IN) {
        const QString message =
            QString::fromUtf8(raw ? PQresultErrorMessage(raw) : PQerrorMessage(m_conn)).trimmed();
        throw PgError(QStringLiteral("PostgreSQL: %1 (%2)").arg(message, what.left(200)));
    }
    return result;
}

PgResult PgConnection::exec(const QString& sql) {
    return checked(PQexec(m_conn, sql.toUtf8().constData()), sql);
}

void PgConnection::prepare(const QByteArray& name, const QString& sql, int parameters) {
    // Null parameter types let the server infer them; the returned result is discarded at once.
    checked(PQprepare(m_conn, name.constData(), sql.toUtf8().constData(), parameters, nullptr), sql);
}

PgResult PgConnection::execPrepared(const QByteArray& name, const std::vector<const char*>& values) {
    // Null lengths and formats make every parameter text, and the final 0 asks for text results.
    return checked(
        PQexecPrepared(m_conn, name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0),
        QString::fromUtf8(name));
}

QString PgConnection::serverVersion() const {
    const int version = PQserverVersion(m_conn);
    // PQserverVersion returns, for example, 150018, so 150018 / 10000 = 15 and 150018 % 10000 = 18
    // give "15.18".
    return QStringLiteral("%1.%2").arg(version / 10000).arg(version % 10000);
}

// Results come in the order of `keywords`: an unknown keyword, or one without a value, gives an
// empty string, and the last matching option with a value wins.
QStringList conninfoValues(const QString& conninfo, const QStringList& keywords) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        const QString message = QString::fromUtf8(error ? error : "cannot read the connection string");
        PQfreemem(error);
        throw PgError(message.trimmed());
    }
    QStringList values;
    for (const QString& keyword : keywords) {
        QString value;
        for (PQconninfoOption* option = options; option->keyword; ++option)
            if (keyword == QLatin1String(option->keyword) && option->val)
                value = QString::fromUtf8(option->val);
        values.append(value);
    }
    PQconninfoFree(options);
    return values;
}

} // namespace nv::bench
