#include "ConnectionString.h"
#include "JetDateLiteral.h"
#include "JetTranslator.h"
#include "SqliteEngine_p.h"
#include "core/GbkText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <cstring>

namespace nv {

namespace {

/// Name of the table that records the database password's salted hash in every file.
constexpr const char* kInfoTable = "MSysNvInfo";

/// The database password record: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", a slow salted hash
/// as for user passwords. Files made by earlier versions hold "<salt hex>$<sha-256 hex>" (one round),
/// which is still accepted and replaced by the slow form when the file is opened for writing.
constexpr int kRecordIterations = 100000;
constexpr int kMaxRecordIterations = 10'000'000;

QString recordPrefix() {
    return QStringLiteral("pbkdf2-sha256");
}

QByteArray pbkdf2(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              32);
}

QString makePasswordRecord(const QString& password) {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(recordPrefix())
        .arg(kRecordIterations)
        .arg(QString::fromLatin1(salt.toHex()),
             QString::fromLatin1(pbkdf2(password, salt, kRecordIterations).toHex()));
}

bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // Constant time: a mismatch must not tell how much was right.
    if (a.size() != b.size())
        return false;
    int diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= quint8(a[i]) ^ quint8(b[i]);
    return diff == 0;
}

bool isLegacyRecord(const QString& stored) {
    return stored.count(QLatin1Char('$')) == 1;
}

bool recordMatchesUncached(const QString& stored, const QString& password) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() == 2) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArray::fromHex(parts[0].toLatin1()));
        hash.addData(password.toUtf8());
        return sameBytes(hash.result(), QByteArray::fromHex(parts[1].toLatin1()));
    }
    if (parts.size() != 4 || parts[0] != recordPrefix())
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxRecordIterations)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    return !salt.isEmpty() &&
           sameBytes(pbkdf2(password, salt, iterations), QByteArray::fromHex(parts[3].toLatin1()));
}

bool passwordMatches(const QString& stored, const QString& password) {
    // Every session opens its files: the slow hash is computed once per record and password, then
    // remembered (only the digest of the pair is kept, never the password).
    static QMutex mutex;
    static QSet<QByteArray> verified;
    QCryptographicHash key(QCryptographicHash::Sha256);
    key.addData(stored.toUtf8());
    key.addData(QByteArrayView("\0", 1));
    key.addData(password.toUtf8());
    const QByteArray digest = key.result();
    {
        const QMutexLocker lock(&mutex);
        if (verified.contains(digest))
            return true;
    }
    if (!recordMatchesUncached(stored, password))
        return false;
    const QMutexLocker lock(&mutex);
    if (verified.size() < 4096)
        verified.insert(digest);
    return true;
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

void runPragmas(sqlite3* db, int busyTimeoutMs, bool readOnly = false) {
    sqlite3_busy_timeout(db, busyTimeoutMs);
    if (readOnly)
        return; // the file keeps the journal mode it was made with; nothing else applies to a reader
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

/// Writes the slow form of the password record over an earlier version's.
void replacePasswordRecord(sqlite3* db, const QString& password) {
    SqliteStatement update(db, QStringLiteral("UPDATE main.%1 SET Value = ? WHERE Name = 'PasswordHash'")
                                   .arg(QLatin1String(kInfoTable)));
    update.bind(1, makePasswordRecord(password));
    update.step();
}

std::unique_ptr<Connection> openWithPassword(const QString& path, const QString& password,
                                             const EngineSettings& settings) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw EngineError(QStringLiteral("Could not find file '%1'.").arg(path));
    DbHandle handle;
    const int rc = sqlite3_open_v2(
        path.toUtf8().constData(), &handle.db,
        (settings.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX, nullptr);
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
    if (!settings.readOnly && isLegacyRecord(stored))
        replacePasswordRecord(handle.db, password);
    runPragmas(handle.db, settings.busyTimeoutMs, settings.readOnly);
    registerFunctions(handle.db);
    return std::make_unique<SqliteConnection>(handle.release(), path, settings.protectedColumn,
                                              settings.confineClientSql);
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
    connection->executeScript(QStringLiteral("CREATE TABLE %1 (Name VARCHAR(50) PRIMARY KEY, Value LONGTEXT)")
                                  .arg(QLatin1String(kInfoTable)));
    auto insert =
        connection->prepareNative(QStringLiteral("INSERT INTO %1 (Name, Value) VALUES ('PasswordHash', ?)")
                                      .arg(QLatin1String(kInfoTable)));
    insert->bind(1, makePasswordRecord(settings.databasePassword));
    insert->step();
    return connection;
}

void backupDatabase(const QString& source, const QString& destination, const EngineSettings& settings) {
    if (QFileInfo::exists(destination))
        throw EngineError(QStringLiteral("Database '%1' already exists.").arg(destination));
    // Opened for writing (the backup only reads): the last connection to close tidies the journal files.
    EngineSettings reading = settings;
    reading.readOnly = false;
    reading.protectedColumn = {};
    reading.confineClientSql = false;
    auto from = openDatabase(source, reading); // checks the source's password
    auto* sourceDb = static_cast<SqliteConnection*>(from.get())->handle();
    DbHandle target;
    bool complete = false;
    const auto removePartial = qScopeGuard([&] {
        if (target.db)
            sqlite3_close_v2(target.release());
        if (!complete)
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(destination + QLatin1String(suffix));
    });
    if (sqlite3_open_v2(destination.toUtf8().constData(), &target.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        throw EngineError(
            QStringLiteral("Could not create file '%1': %2")
                .arg(destination, QString::fromUtf8(target.db ? sqlite3_errmsg(target.db) : "")));
    sqlite3_busy_timeout(target.db, settings.busyTimeoutMs);
    sqlite3_backup* backup = sqlite3_backup_init(target.db, "main", sourceDb, "main");
    if (!backup)
        throwSqliteError(target.db, sqlite3_errcode(target.db),
                         QStringLiteral("Could not copy '%1'").arg(source));
    // One step copies every page under one read transaction of the source: a consistent snapshot.
    int rc = sqlite3_backup_step(backup, -1);
    while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        sqlite3_sleep(20);
        rc = sqlite3_backup_step(backup, -1);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throwSqliteError(target.db, rc, QStringLiteral("Could not copy '%1'").arg(source));
    complete = true;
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
    // The authorizer refused the statement: the client's SQL went beyond what it may do.
    // (A refused function is reported as a plain error with its own text.)
    if ((code & 0xff) == SQLITE_AUTH || sqlite3_errcode(db) == SQLITE_AUTH ||
        message.contains(QLatin1String("not authorized to use function")))
        throw EngineError(message, QString(errc::notAuthorized));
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
                                   std::function<bool(const QString&, const QString&)> protectedColumn,
                                   bool confineClientSql)
    : m_db(db), m_path(std::move(path)), m_protectedColumn(std::move(protectedColumn)),
      m_confined(confineClientSql) {
    // The authorizer stays installed: a statement SQLite prepares again by itself (after a schema
    // change) is checked as untrusted text, never let through by accident.
    if (m_protectedColumn || m_confined)
        sqlite3_set_authorizer(m_db, &SqliteConnection::authorize, this);
}

namespace {

bool sameName(const char* name, const char* expected) {
    return name && sqlite3_stricmp(name, expected) == 0;
}

/// Tables the engine keeps for itself: the password record and the server's secrets.
bool isEngineTable(const char* name) {
    return name && sqlite3_strnicmp(name, "MSysNv", 6) == 0;
}

/// PRAGMAs a client may run: each only reads, whatever its argument. Those that set a value when given
/// one (page_size=…, user_version=…) are allowed without an argument only.
bool pragmaAllowed(const char* name, const char* argument) {
    static const char* const kReadWithArgument[] = {"table_info",  "table_xinfo",     "index_list",
                                                    "index_info",  "index_xinfo",     "foreign_key_list",
                                                    "quick_check", "integrity_check", "foreign_key_check"};
    static const char* const kReadWithoutArgument[] = {
        "data_version", "schema_version", "user_version",  "page_count",  "page_size",  "freelist_count",
        "encoding",     "collation_list", "function_list", "module_list", "table_list", "compile_options"};
    for (const char* allowed : kReadWithArgument)
        if (sameName(name, allowed))
            return true;
    if (argument)
        return false;
    for (const char* allowed : kReadWithoutArgument)
        if (sameName(name, allowed))
            return true;
    return false;
}

/// Functions that reach outside the database (files, extensions) or the process (tokenizer pointers).
bool functionRefused(const char* name) {
    static const char* const kRefused[] = {"load_extension", "readfile",        "writefile",
                                           "edit",           "fts3_tokenizer",  "zipfile",
                                           "sqlar_compress", "sqlar_uncompress"};
    for (const char* refused : kRefused)
        if (sameName(name, refused))
            return true;
    return false;
}

/// Whether an action of a client statement stays within the opened file's own tables.
bool confinedActionAllowed(int action, const char* first, const char* second) {
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return false;
    case SQLITE_PRAGMA:
        return pragmaAllowed(first, second);
    case SQLITE_FUNCTION:
        return !functionRefused(second);
    case SQLITE_READ:
    case SQLITE_UPDATE:
    case SQLITE_INSERT:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_ANALYZE:
        return !isEngineTable(first);
    case SQLITE_ALTER_TABLE:
        return !isEngineTable(second);
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
        return !isEngineTable(first) && !isEngineTable(second);
    default:
        return true;
    }
}

} // namespace

int SqliteConnection::authorize(void* self, int action, const char* first, const char* second, const char*,
                                const char* innerTriggerOrView) {
    const auto* connection = static_cast<const SqliteConnection*>(self);
    // What a trigger or view does is checked even inside the server's own statements: a client may have
    // created it (a trigger on AppUser that copies rows elsewhere must not run with the server's trust).
    if (*connection->m_trusted > 0 && !innerTriggerOrView)
        return SQLITE_OK;
    if (connection->m_confined && !confinedActionAllowed(action, first, second))
        return SQLITE_DENY;
    if (!connection->m_protectedColumn || (action != SQLITE_READ && action != SQLITE_UPDATE) || !first ||
        !second)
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
    ++*m_trusted;
    const auto untrust = qScopeGuard([this] { --*m_trusted; });
    return std::make_unique<SqliteStatement>(m_db, sql, m_trusted);
}

void SqliteConnection::executeScript(const QString& nativeSql) {
    ++*m_trusted;
    const auto untrust = qScopeGuard([this] { --*m_trusted; });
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
