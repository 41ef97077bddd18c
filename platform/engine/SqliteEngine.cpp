#include "ConnectionString.h"
#include "JetDateLiteral.h"
#include "JetTranslator.h"
#include "SqliteEngine_p.h"
#include "core/GbkText.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <cstring>

namespace nv {

namespace {

/// Name of the table that records the database password's salted hash in every file.
constexpr const char* kInfoTable = "MSysNvInfo";

QString passwordHash(const QByteArray& salt, const QString& password) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password.toUtf8());
    return QString::fromLatin1(salt.toHex()) + QLatin1Char('$') + QString::fromLatin1(hash.result().toHex());
}

bool passwordMatches(const QString& stored, const QString& password) {
    const qsizetype dollar = stored.indexOf(QLatin1Char('$'));
    if (dollar < 0)
        return false;
    const QByteArray salt = QByteArray::fromHex(stored.left(dollar).toLatin1());
    const QString expected = passwordHash(salt, password);
    // Compare the whole text in constant time: a mismatch must not tell how much was right.
    if (expected.size() != stored.size())
        return false;
    int diff = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        diff |= expected[i].unicode() ^ stored[i].unicode();
    return diff == 0;
}

bool isTextValue(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_TEXT;
}

/// nv_add(a, b): Jet's "+" — concatenation of two texts, otherwise arithmetic; null stays null.
void nvAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* a = argv[0];
    sqlite3_value* b = argv[1];
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isTextValue(a) && isTextValue(b)) {
        const int la = sqlite3_value_bytes(a);
        const int lb = sqlite3_value_bytes(b);
        const auto* pa = sqlite3_value_text(a);
        const auto* pb = sqlite3_value_text(b);
        std::string joined;
        joined.reserve(size_t(la) + size_t(lb));
        joined.append(reinterpret_cast<const char*>(pa), size_t(la));
        joined.append(reinterpret_cast<const char*>(pb), size_t(lb));
        sqlite3_result_text(ctx, joined.data(), int(joined.size()), SQLITE_TRANSIENT);
        return;
    }
    // Numbers (a text that holds a number counts as that number, as in Jet).
    const int na = sqlite3_value_numeric_type(a);
    const int nb = sqlite3_value_numeric_type(b);
    if (na == SQLITE_INTEGER && nb == SQLITE_INTEGER) {
        sqlite3_int64 sum = 0;
        if (!__builtin_add_overflow(sqlite3_value_int64(a), sqlite3_value_int64(b), &sum)) {
            sqlite3_result_int64(ctx, sum);
            return;
        }
    }
    if ((na == SQLITE_INTEGER || na == SQLITE_FLOAT) && (nb == SQLITE_INTEGER || nb == SQLITE_FLOAT)) {
        sqlite3_result_double(ctx, sqlite3_value_double(a) + sqlite3_value_double(b));
        return;
    }
    sqlite3_result_error(ctx, "Data type mismatch in criteria expression.", -1);
}

/// nv_date(x) / nv_datetime(x): a text written into a date column in the stored date form.
/// Texts are read as Jet reads date literals; null stays null; numbers pass unchanged; a text that is
/// no date fails the statement, as Jet refuses it.
void nvDateText(sqlite3_context* ctx, sqlite3_value* value, bool dateOnly) {
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, value);
        return;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                           sqlite3_value_bytes(value))
                             .trimmed();
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    QString stored = jetDateLiteralText(text);
    if (stored.isNull()) {
        const QByteArray message =
            QStringLiteral("Data type mismatch: '%1' is not a date.").arg(text).toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
        return;
    }
    if (dateOnly)
        stored.truncate(10);
    const QByteArray utf8 = stored.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void nvDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    nvDateText(ctx, argv[0], true);
}

void nvDateTime(sqlite3_context* ctx, int, sqlite3_value** argv) {
    nvDateText(ctx, argv[0], false);
}

void runPragmas(sqlite3* db, int busyTimeoutMs) {
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // WAL lets readers and one writer share the file; FULL makes an acknowledged commit durable.
    // Memory-mapped reads spare a pread per page on large scans (the register is read by index
    // order, so rows come from all over the file); the mapping shares the system's page cache.
    const char* pragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF; PRAGMA "
                          "mmap_size=268435456;";
    char* err = nullptr;
    if (sqlite3_exec(db, pragmas, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        throw EngineError(message);
    }
}

/// The collation "GBK": texts in the order of their GBK bytes, the order the category tree shows, so
/// that lists sorted by the server agree with it.
int gbkCollation(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return compareGbk(QString::fromUtf8(static_cast<const char*>(a), lengthA),
                      QString::fromUtf8(static_cast<const char*>(b), lengthB));
}

/// nv_pairs(text, ...): every pair of neighbouring letters or digits of the texts, lower-cased and
/// separated by blanks ("采购合同" gives "采购 购合 合同"). The quick-search index of two-character
/// terms stores these pairs as its words.
void nvPairs(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QString pairs;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])),
                                               sqlite3_value_bytes(argv[i]))
                                 .toLower();
        for (qsizetype at = 0; at + 1 < text.size(); ++at) {
            if (text[at].isLetterOrNumber() && text[at + 1].isLetterOrNumber()) {
                pairs.append(text.mid(at, 2));
                pairs.append(QLatin1Char(' '));
            }
        }
    }
    const QByteArray utf8 = pairs.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void registerFunctions(sqlite3* db) {
    sqlite3_create_collation_v2(db, "GBK", SQLITE_UTF8, nullptr, gbkCollation, nullptr);
    sqlite3_create_function_v2(db, "nv_pairs", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nvPairs,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "nv_add", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nvAdd, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "nv_date", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nvDate, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "nv_datetime", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nvDateTime,
                               nullptr, nullptr, nullptr);
}

/// Owns a raw handle until it is handed to a SqliteConnection.
struct DbHandle {
    sqlite3* db = nullptr;
    ~DbHandle() {
        if (db)
            sqlite3_close_v2(db);
    }
    sqlite3* release() { return std::exchange(db, nullptr); }
};

QString readStoredPasswordHash(sqlite3* db, const QString& path) {
    const QString sql =
        QStringLiteral("SELECT Value FROM %1 WHERE Name = 'PasswordHash'").arg(QLatin1String(kInfoTable));
    std::unique_ptr<SqliteStatement> statement;
    try {
        statement = std::make_unique<SqliteStatement>(db, sql);
    } catch (const EngineError&) {
        // Not a database, or one without the password table: not a file of this system.
        const int ext = sqlite3_extended_errcode(db);
        if (ext == SQLITE_NOTADB || ext == SQLITE_ERROR)
            throw EngineError(QStringLiteral("Unrecognized database format '%1'.").arg(path));
        throw;
    }
    const QString stored = statement->step() ? statement->value(0).toString() : QString();
    if (stored.isEmpty())
        throw EngineError(QStringLiteral("Unrecognized database format '%1'.").arg(path));
    return stored;
}

std::unique_ptr<Connection> openWithPassword(const QString& path, const QString& password,
                                             const EngineSettings& settings) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw EngineError(QStringLiteral("Could not find file '%1'.").arg(path));
    DbHandle handle;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle.db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (!handle.db)
            throw EngineError(QStringLiteral("Could not open file '%1'.").arg(path));
        throw EngineError(QStringLiteral("Could not open file '%1': %2")
                              .arg(path, QString::fromUtf8(sqlite3_errmsg(handle.db))));
    }
    sqlite3_extended_result_codes(handle.db, 1);
    // Wait for locks from the first read on: another connection closing the same file holds one
    // briefly, and the password check must not fail because of it.
    sqlite3_busy_timeout(handle.db, settings.busyTimeoutMs);
    const QString stored = readStoredPasswordHash(handle.db, path);
    if (!passwordMatches(stored, password))
        throw EngineError(QStringLiteral("Not a valid password."));
    runPragmas(handle.db, settings.busyTimeoutMs);
    registerFunctions(handle.db);
    return std::make_unique<SqliteConnection>(handle.release(), path, settings.protectedColumn);
}

} // namespace

std::unique_ptr<Connection> openConnection(const QString& connectionString, const EngineSettings& settings) {
    const ConnectionString parsed = ConnectionString::parse(connectionString);
    if (parsed.provider.compare(ConnectionString::jetProvider(), Qt::CaseInsensitive) != 0)
        throw EngineError(QStringLiteral("Provider cannot be found. It may not be properly installed."));
    if (parsed.dataSource.trimmed().isEmpty())
        throw EngineError(QStringLiteral("Could not find file ''."));
    return openWithPassword(parsed.localPath(), parsed.databasePassword, settings);
}

std::unique_ptr<Connection> openDatabase(const QString& path, const EngineSettings& settings) {
    return openWithPassword(path, settings.databasePassword, settings);
}

std::unique_ptr<Connection> createDatabase(const QString& path, const EngineSettings& settings) {
    if (QFileInfo::exists(path))
        throw EngineError(QStringLiteral("Database '%1' already exists.").arg(path));
    DbHandle handle;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle.db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw EngineError(QStringLiteral("Could not create file '%1': %2")
                              .arg(path, QString::fromUtf8(handle.db ? sqlite3_errmsg(handle.db) : "")));
    sqlite3_extended_result_codes(handle.db, 1);
    runPragmas(handle.db, settings.busyTimeoutMs);
    registerFunctions(handle.db);
    auto connection = std::make_unique<SqliteConnection>(handle.release(), path);
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    connection->executeScript(QStringLiteral("CREATE TABLE %1 (Name VARCHAR(50) PRIMARY KEY, Value LONGTEXT)")
                                  .arg(QLatin1String(kInfoTable)));
    auto insert =
        connection->prepareNative(QStringLiteral("INSERT INTO %1 (Name, Value) VALUES ('PasswordHash', ?)")
                                      .arg(QLatin1String(kInfoTable)));
    insert->bind(1, passwordHash(salt, settings.databasePassword));
    insert->step();
    return connection;
}

// ---------------------------------------------------------------------------------------------

QString readableSqliteMessage(sqlite3* db, int code) {
    const QString raw = QString::fromUtf8(sqlite3_errmsg(db));
    const int ext = sqlite3_extended_errcode(db);
    if (ext == SQLITE_CONSTRAINT_CHECK) {
        // Text columns carry a check named "len:<table>.<column>:<size>".
        static const QString prefix = QStringLiteral("CHECK constraint failed: len:");
        if (raw.startsWith(prefix)) {
            const QString rest = raw.mid(prefix.size());
            const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
            if (colon > 0)
                return QStringLiteral(
                           "The field '%1' is too small to accept the amount of data you attempted "
                           "to add (at most %2 characters).")
                    .arg(rest.left(colon), rest.mid(colon + 1));
        }
    }
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        return QStringLiteral("Could not update; currently locked by another user (%1).").arg(raw);
    return raw;
}

void throwSqliteError(sqlite3* db, int code, const QString& context) {
    QString message = readableSqliteMessage(db, code);
    if (!context.isEmpty())
        message = context + QStringLiteral(": ") + message;
    throw EngineError(message);
}

void fieldTypeFromDeclared(const char* declared, FieldType& type, int& size) {
    size = 0;
    if (!declared || !*declared) {
        type = FieldType::Text;
        return;
    }
    const QByteArray upper = QByteArray(declared).toUpper().trimmed();
    const qsizetype paren = upper.indexOf('(');
    const QByteArray base = (paren < 0 ? upper : upper.left(paren)).trimmed();
    auto sizeArgument = [&] {
        if (paren < 0)
            return 0;
        const qsizetype close = upper.indexOf(')', paren);
        QByteArray inner = upper.mid(paren + 1, close < 0 ? -1 : close - paren - 1);
        const qsizetype comma = inner.indexOf(',');
        if (comma >= 0)
            inner.truncate(comma);
        return inner.trimmed().toInt();
    };
    if (base == "VARCHAR" || base == "CHAR" || base == "NVARCHAR" || (base == "TEXT" && paren >= 0)) {
        type = FieldType::Text;
        size = sizeArgument();
    } else if (base == "INTEGER" || base == "INT" || base == "LONG" || base == "BIGINT") {
        type = FieldType::Integer;
    } else if (base == "SMALLINT" || base == "SHORT" || base == "TINYINT" || base == "BYTE") {
        type = FieldType::SmallInt;
    } else if (base == "FLOAT" || base == "DOUBLE" || base == "REAL" || base == "SINGLE") {
        type = FieldType::Float;
    } else if (base == "DECIMAL" || base == "NUMERIC" || base == "CURRENCY" || base == "MONEY") {
        type = FieldType::Decimal;
    } else if (base == "DATETIME" || base == "TIMESTAMP") {
        type = FieldType::DateTime;
    } else if (base == "DATE") {
        type = FieldType::Date;
    } else if (base == "BIT" || base == "BOOLEAN" || base == "YESNO" || base == "LOGICAL") {
        type = FieldType::Boolean;
    } else if (base == "LONGTEXT" || base == "MEMO" || base == "TEXT" || base == "CLOB" || base == "NOTE") {
        type = FieldType::Memo;
    } else if (base == "LONGBLOB" || base == "BLOB" || base == "IMAGE" || base == "LONGBINARY" ||
               base == "OLEOBJECT") {
        type = FieldType::Blob;
    } else {
        type = FieldType::Text;
    }
}

// ---------------------------------------------------------------------------------------------

SqliteConnection::SqliteConnection(sqlite3* db, QString path,
                                   std::function<bool(const QString&, const QString&)> protectedColumn)
    : m_db(db), m_path(std::move(path)), m_protectedColumn(std::move(protectedColumn)) {
    // The authorizer stays installed: a statement SQLite prepares again by itself (after a schema
    // change) is checked as untrusted text, never let through by accident.
    if (m_protectedColumn)
        sqlite3_set_authorizer(m_db, &SqliteConnection::authorize, this);
}

int SqliteConnection::authorize(void* self, int action, const char* first, const char* second, const char*,
                                const char*) {
    const auto* connection = static_cast<const SqliteConnection*>(self);
    if (connection->m_trusted > 0 || (action != SQLITE_READ && action != SQLITE_UPDATE) || !first || !second)
        return SQLITE_OK;
    if (!connection->m_protectedColumn(QString::fromUtf8(first), QString::fromUtf8(second)))
        return SQLITE_OK;
    // A read yields null; a write makes the statement fail with "not authorized".
    return action == SQLITE_READ ? SQLITE_IGNORE : SQLITE_DENY;
}

SqliteConnection::~SqliteConnection() {
    // close_v2 defers the close until statements still alive are finalised.
    sqlite3_close_v2(m_db);
}

std::unique_ptr<Statement> SqliteConnection::prepare(const QString& jetSql) {
    return std::make_unique<SqliteStatement>(m_db, translateJetSqlCached(jetSql));
}

std::unique_ptr<Statement> SqliteConnection::prepareNative(const QString& sql) {
    ++m_trusted;
    const auto untrust = qScopeGuard([this] { --m_trusted; });
    return std::make_unique<SqliteStatement>(m_db, sql);
}

void SqliteConnection::executeScript(const QString& nativeSql) {
    ++m_trusted;
    const auto untrust = qScopeGuard([this] { --m_trusted; });
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, nativeSql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        sqlite3_free(err);
        throwSqliteError(m_db, rc);
    }
}

qint64 SqliteConnection::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

void SqliteConnection::begin() {
    // IMMEDIATE takes the write lock now: a deferred transaction that reads and then writes fails at
    // once with "database is locked" when another connection writes, whatever the busy timeout.
    executeScript(QStringLiteral("BEGIN IMMEDIATE"));
}

void SqliteConnection::commit() {
    executeScript(QStringLiteral("COMMIT"));
}

void SqliteConnection::rollback() {
    if (!sqlite3_get_autocommit(m_db))
        executeScript(QStringLiteral("ROLLBACK"));
}

bool SqliteConnection::inTransaction() const {
    return !sqlite3_get_autocommit(m_db);
}

void SqliteConnection::savepoint(const QString& name) {
    executeScript(QStringLiteral("SAVEPOINT ") + quoteIdentifier(name));
}

void SqliteConnection::releaseSavepoint(const QString& name) {
    executeScript(QStringLiteral("RELEASE SAVEPOINT ") + quoteIdentifier(name));
}

void SqliteConnection::rollbackToSavepoint(const QString& name) {
    executeScript(QStringLiteral("ROLLBACK TO SAVEPOINT ") + quoteIdentifier(name));
}

bool SqliteConnection::hasTable(const QString& table) {
    auto statement = prepareNative(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE"));
    statement->bind(1, table);
    return statement->step();
}

ColumnList SqliteConnection::tableColumns(const QString& table) {
    if (!hasTable(table))
        throw EngineError(
            QStringLiteral("The Microsoft Jet database engine cannot find the input table or query '%1'.")
                .arg(table));
    auto info =
        prepareNative(QStringLiteral("PRAGMA table_info(") + quoteIdentifier(table) + QLatin1Char(')'));
    const bool autoIncrement = [&] {
        auto sql = prepareNative(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
        sql->bind(1, table);
        return sql->step() &&
               sql->value(0).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    }();
    ColumnList columns;
    while (info->step()) {
        ColumnInfo column;
        column.name = info->value(1).toString();
        const QByteArray declared = info->utf8(2).toByteArray();
        fieldTypeFromDeclared(declared.constData(), column.type, column.size);
        if (info->int64(5) > 0) {
            column.flags |= ColumnKey;
            if (autoIncrement && column.type == FieldType::Integer) {
                column.type = FieldType::AutoNumber;
                column.flags |= ColumnAutoNumber | ColumnReadOnly;
            }
        }
        columns.append(column);
    }
    return columns;
}

} // namespace nv
