#pragma once

#include "EngineError.h"
#include "EngineSettings.h"
#include "core/ColumnInfo.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace nv {

/// Storage class of one value of the current row, as the engine holds it.
enum class ValueKind : std::uint8_t { Null, Integer, Float, Text, Blob };

/// One value of the current row as stored, for readers that encode rows without conversion.
/// Text and blob pointers are valid until the next step() or reset().
struct RawValue {
    ValueKind kind = ValueKind::Null;
    qint64 integer = 0;  ///< Integer
    double real = 0;     ///< Float
    QByteArrayView data; ///< Text (UTF-8) or Blob
};

/// The table column a result column reads, as the database resolves it through aliases, views and
/// sub-selects: both names as the table declares them; both empty for an expression.
struct ColumnOrigin {
    QString table;
    QString column;
};

/// A prepared statement. Owns the engine's statement handle and releases it when destroyed.
/// Use: bind parameters, then step() until it returns false; reset() to run it again.
class Statement {
public:
    virtual ~Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// Binds a parameter by its position (1-based) or by its name without the colon.
    /// Values: null, bool, integers, double, QString, QByteArray, QDate, QDateTime.
    virtual void bind(int position, const QVariant& value) = 0;
    virtual void bind(const QString& name, const QVariant& value) = 0;
    virtual void bindAll(const QVariantMap& named) = 0;
    virtual int parameterCount() const = 0;

    /// Runs to the next row; false when there is none (or the statement returns no rows).
    virtual bool step() = 0;
    /// Clears the position so the statement can run again; bindings stay.
    virtual void reset() = 0;
    virtual void clearBindings() = 0;

    /// Column descriptions from the declared types, also before the first step and for no rows.
    virtual const ColumnList& columns() const = 0;
    int columnCount() const { return int(columns().size()); }
    /// Where a result column's values come from (what a server checks before it lets values leave).
    virtual ColumnOrigin columnOrigin(int column) const = 0;

    /// The current row's value converted to the column's type (QDateTime for date-time columns, bool
    /// for yes/no columns, QString for texts, QByteArray for blobs); a null QVariant for null.
    virtual QVariant value(int column) const = 0;

    /// Raw access for fast readers (packet encoders): the value as stored, without conversion.
    virtual ValueKind kind(int column) const = 0;
    virtual qint64 int64(int column) const = 0;
    virtual double real(int column) const = 0;
    /// Text as UTF-8, valid until the next step() or reset().
    virtual QByteArrayView utf8(int column) const = 0;
    virtual QByteArrayView bytes(int column) const = 0;
    /// The whole current row at once (columnCount() values): one call per row instead of one per
    /// value, for packet encoders and bulk readers.
    virtual void rawRow(RawValue* out) const = 0;

    /// Rows changed by the last run of an INSERT, UPDATE or DELETE.
    [[nodiscard]] virtual qint64 rowsAffected() const = 0;
    /// The SQL text the engine runs (after translation).
    virtual QString sql() const = 0;

protected:
    Statement() = default;
};

/// One open database. Not thread-safe: a connection belongs to the thread that uses it.
class Connection {
public:
    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Prepares Jet SQL (translated to the engine's dialect; translations are cached).
    virtual std::unique_ptr<Statement> prepare(const QString& jetSql) = 0;
    /// Prepares SQL already in the engine's own dialect (generated statements, schema building).
    virtual std::unique_ptr<Statement> prepareNative(const QString& sql) = 0;

    /// Runs a Jet SQL statement that returns no rows; returns the rows affected.
    qint64 execute(const QString& jetSql, const QVariantMap& params = {});
    /// Runs engine-dialect SQL, possibly several statements separated by semicolons.
    virtual void executeScript(const QString& nativeSql) = 0;
    /// First column of the first row of a Jet SQL query, or a null QVariant when there is no row.
    QVariant queryValue(const QString& jetSql, const QVariantMap& params = {});

    /// The auto-number value the last INSERT assigned on this connection.
    virtual qint64 lastInsertId() const = 0;

    /// Write transactions take the write lock at once (so that two writers never deadlock).
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    [[nodiscard]] virtual bool inTransaction() const = 0;
    virtual void savepoint(const QString& name) = 0;
    virtual void releaseSavepoint(const QString& name) = 0;
    virtual void rollbackToSavepoint(const QString& name) = 0;

    /// Column descriptions of a table, in table order, with the key flag set on its primary key.
    /// Throws EngineError when the table does not exist.
    virtual ColumnList tableColumns(const QString& table) = 0;
    /// Whether a table of that name exists (compared without regard to case).
    [[nodiscard]] virtual bool hasTable(const QString& table) = 0;

    /// The file this connection opened.
    virtual QString filePath() const = 0;

protected:
    Connection() = default;
};

/// Opens the database a connection string names. The provider must be the Jet provider name;
/// the file must exist and carry the password of the string (or, when the string names none,
/// of the settings). Throws EngineError with a readable message otherwise.
std::unique_ptr<Connection> openConnection(const QString& connectionString, const EngineSettings& settings);

/// Opens a database file directly with the password of the settings.
std::unique_ptr<Connection> openDatabase(const QString& path, const EngineSettings& settings);

/// Creates a new, empty database file protected by the settings' password.
/// Refuses to overwrite an existing file.
std::unique_ptr<Connection> createDatabase(const QString& path, const EngineSettings& settings);

/// Copies the database file `source` into the new file `destination` with the engine's online backup:
/// a consistent copy even while other connections read or write the source. Refuses to overwrite an
/// existing file; leaves no partial file behind on failure.
void backupDatabase(const QString& source, const QString& destination, const EngineSettings& settings);

/// Rolls back in its destructor unless commit() was reached.
class Transaction {
public:
    explicit Transaction(Connection& connection) : m_connection(connection) { m_connection.begin(); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

/// A named savepoint inside a transaction: rolled back to and released in its destructor unless
/// release() was reached.
class Savepoint {
public:
    Savepoint(Connection& connection, QString name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();
    void rollback();

private:
    Connection& m_connection;
    QString m_name;
    bool m_done = false;
};

} // namespace nv
