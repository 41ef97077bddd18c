#pragma once

// A libpq connection for the benchmarks that compare with PostgreSQL: RAII around PGconn and PGresult,
// failures as exceptions with the server's message.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace nv::bench {

/// A failed libpq call, with PostgreSQL's message.
class PgError : public std::runtime_error {
public:
    explicit PgError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

/// Owns one PGresult.
class PgResult {
public:
    explicit PgResult(pg_result* result = nullptr) : m_result(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : m_result(std::exchange(other.m_result, nullptr)) {}
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    pg_result* get() const { return m_result; }
    int rows() const;
    int columns() const;
    /// The text of a value (empty for null).
    QByteArray value(int row, int column) const;
    bool isNull(int row, int column) const;
    /// Rows affected by a command ("UPDATE 1" gives 1).
    qint64 affected() const;

private:
    pg_result* m_result;
};

/// One connection. Not thread-safe.
class PgConnection {
public:
    /// Connects with a libpq connection string; throws PgError.
    explicit PgConnection(const QString& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    pg_conn* handle() const { return m_conn; }
    /// Runs SQL (several statements allowed) and checks that it succeeded; returns the last result.
    PgResult exec(const QString& sql);
    /// Prepares a statement under a name; its parameters' types are inferred by the server.
    void prepare(const QByteArray& name, const QString& sql, int parameters);
    /// Runs a prepared statement with text parameters; a null pointer passes a null.
    PgResult execPrepared(const QByteArray& name, const std::vector<const char*>& values);
    /// "15.18" and the like.
    QString serverVersion() const;

private:
    PgResult checked(pg_result* result, const QString& what);

    pg_conn* m_conn = nullptr;
};

/// The parts of a libpq connection string by keyword (host, port, user, dbname, ...); throws PgError
/// when the string cannot be read.
QStringList conninfoValues(const QString& conninfo, const QStringList& keywords);

} // namespace nv::bench
