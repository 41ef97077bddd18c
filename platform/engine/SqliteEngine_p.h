#pragma once

// SQLite implementation of the engine interface. Private to the engine library.

#include "Engine.h"
#include "SqlIdentifier.h"

#include <sqlite3.h>

namespace nv {

/// Builds the readable EngineError for the connection's last failure.
[[noreturn]] void throwSqliteError(sqlite3* db, int code, const QString& context = QString());

/// Turns SQLite's message into the text a client sees (clear texts for length checks and locks).
QString readableSqliteMessage(sqlite3* db, int code);

class SqliteStatement final : public Statement {
public:
    /// `trust` (the connection's counter) marks the server's own statements; null for client text.
    SqliteStatement(sqlite3* db, const QString& sql, std::shared_ptr<int> trust = {});
    ~SqliteStatement() override;

    void bind(int position, const QVariant& value) override;
    void bind(const QString& name, const QVariant& value) override;
    void bindAll(const QVariantMap& named) override;
    int parameterCount() const override;

    bool step() override;
    void reset() override;
    void clearBindings() override;

    const ColumnList& columns() const override { return m_columns; }
    ColumnOrigin columnOrigin(int column) const override { return m_origins.value(column); }
    QVariant value(int column) const override;
    ValueKind kind(int column) const override;
    qint64 int64(int column) const override;
    double real(int column) const override;
    QByteArrayView utf8(int column) const override;
    QByteArrayView bytes(int column) const override;
    void rawRow(RawValue* out) const override;

    qint64 rowsAffected() const override { return m_rowsAffected; }
    QString sql() const override { return m_sql; }

private:
    void describeColumns();
    void settleExpressionTypes();

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    ColumnList m_columns;
    QVector<ColumnOrigin> m_origins;
    QVector<bool> m_typeFromValue; ///< columns without a declared type take it from the first row
    bool m_stepped = false;
    bool m_done = false;
    qint64 m_rowsAffected = 0;
    std::shared_ptr<int> m_trust;
    bool m_running = false;          ///< stepped since the last reset
    sqlite3_int64 m_totalBefore = 0; ///< the connection's change count before this run
};

class SqliteConnection final : public Connection {
public:
    SqliteConnection(sqlite3* db, QString path,
                     std::function<bool(const QString&, const QString&)> protectedColumn = {},
                     bool confineClientSql = false);
    ~SqliteConnection() override;

    std::unique_ptr<Statement> prepare(const QString& jetSql) override;
    std::unique_ptr<Statement> prepareNative(const QString& sql) override;
    void executeScript(const QString& nativeSql) override;
    qint64 lastInsertId() const override;

    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    void savepoint(const QString& name) override;
    void releaseSavepoint(const QString& name) override;
    void rollbackToSavepoint(const QString& name) override;

    ColumnList tableColumns(const QString& table) override;
    bool hasTable(const QString& table) override;
    QString filePath() const override { return m_path; }
    sqlite3* handle() const { return m_db; }

private:
    static int authorize(void* self, int action, const char* first, const char* second, const char*,
                         const char* innerTriggerOrView);

    sqlite3* m_db;
    QString m_path;
    std::function<bool(const QString&, const QString&)> m_protectedColumn;
    bool m_confined = false;
    /// Above 0 while the server's own SQL is prepared or run: protected columns are open to it.
    std::shared_ptr<int> m_trusted = std::make_shared<int>(0);
};

/// Maps a declared column type ("VARCHAR(50)", "DATETIME", ...) to a field type and size.
void fieldTypeFromDeclared(const char* declared, FieldType& type, int& size);

} // namespace nv
