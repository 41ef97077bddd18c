/*
 * Implements the non-virtual helpers of Connection on top of prepare() and Statement. Also
 * implements the scope guards Transaction and Savepoint, whose destructors undo the work unless
 * commit() or release() was reached.
 */
#include "Engine.h"

namespace nv {

qint64 Connection::execute(const QString& jetSql, const QVariantMap& params) {
    auto statement = prepare(jetSql);
    statement->bindAll(params);
    // Steps until the statement is exhausted, so that the whole statement runs before rowsAffected
    // is read.
    while (statement->step()) {
    }
    return statement->rowsAffected();
}

QVariant Connection::queryValue(const QString& jetSql, const QVariantMap& params) {
    auto statement = prepare(jetSql);
    statement->bindAll(params);
    if (!statement->step() || statement->columnCount() == 0)
        return QVariant();
    return statement->value(0);
}

Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_connection.rollback();
        } catch (const EngineError&) {
            // The transaction may already be gone (the engine rolls back on some errors).
        }
    }
}

void Transaction::commit() {
    // m_done is set only after commit returns, so a commit that throws still leaves the destructor
    // to roll back.
    m_connection.commit();
    m_done = true;
}

Savepoint::Savepoint(Connection& connection, QString name)
    : m_connection(connection), m_name(std::move(name)) {
    m_connection.savepoint(m_name);
}

Savepoint::~Savepoint() {
    if (!m_done) {
        try {
            rollback();
        } catch (const EngineError&) {
            // Nothing left to undo when the enclosing transaction ended already.
        }
    }
}

void Savepoint::release() {
    m_connection.releaseSavepoint(m_name);
    m_done = true;
}

void Savepoint::rollback() {
    // m_done is set before the engine calls, so a throw here does not make the destructor try the
    // rollback a second time.
    m_done = true;
    m_connection.rollbackToSavepoint(m_name);
    // Releasing after rolling back ends the savepoint, so its name is not left open.
    m_connection.releaseSavepoint(m_name);
}

} // namespace nv
