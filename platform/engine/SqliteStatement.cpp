/*
 * Wraps one prepared SQLite statement. The constructor compiles exactly one statement and records
 * each column's name, origin table and type; step() runs it and counts the rows it changed; the
 * readers expose the current row either converted by column type (value) or as stored (kind,
 * int64, real, utf8, bytes, rawRow). Columns with no declared type are typed Text until the first
 * row arrives, and then take the storage class of that row's value. A trust counter shared with
 * the connection is raised around each sqlite3_step, so an automatic re-prepare keeps the server's
 * access. Row readers are meaningful only after step() has returned true.
 */
#include "SqliteEngine_p.h"
#include "core/DateText.h"

#include <cstring>

namespace nv {

namespace {

// Judges the tail that sqlite3_prepare_v2 leaves after the first statement. It is true for null,
// for empty text, and for text of only semicolons and whitespace, so "SELECT 1;; " passes while
// "SELECT 1; SELECT 2" fails.
bool onlyBlanksOrSemicolons(const char* tail) {
    for (; tail && *tail; ++tail) {
        const char c = *tail;
        if (c != ';' && c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql, std::shared_ptr<int> trust)
    : m_db(db), m_sql(sql), m_trust(std::move(trust)) {
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    // The byte length is passed explicitly, and prepare compiles only the first statement,
    // pointing `tail` at whatever follows it.
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        // The destructor does not run when the constructor throws, so the handle is finalised here
        // before the error leaves.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throwSqliteError(m_db, rc);
    }
    // SQLITE_OK with no statement means the text held nothing to run, such as only whitespace or
    // comments.
    if (!m_stmt)
        throw EngineError(QStringLiteral("Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', "
                                         "'SELECT', or 'UPDATE'."));
    // A second statement in the same text is refused instead of being silently dropped.
    if (!onlyBlanksOrSemicolons(tail)) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw EngineError(QStringLiteral("Characters found after end of SQL statement."));
    }
    describeColumns();
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

// Reads names and origins at prepare time, before any row exists. For declared columns,
// fieldTypeFromDeclared gives the type and size; the table's column metadata then adds the key
// flag, and for an AUTOINCREMENT column it forces AutoNumber and read-only.
void SqliteStatement::describeColumns() {
    const int count = sqlite3_column_count(m_stmt);
    m_columns.resize(count);
    m_origins.resize(count);
    // fill() also resizes, so every column starts with the flag cleared.
    m_typeFromValue.fill(false, count);
    for (int i = 0; i < count; ++i) {
        ColumnInfo& column = m_columns[i];
        column.name = QString::fromUtf8(sqlite3_column_name(m_stmt, i));
        m_origins[i] = {QString::fromUtf8(sqlite3_column_table_name(m_stmt, i)),
                        QString::fromUtf8(sqlite3_column_origin_name(m_stmt, i))};
        const char* declared = sqlite3_column_decltype(m_stmt, i);
        // The declared type is null for expression columns such as COUNT(*) or a+1.
        if (!declared) {
            // An expression: its type is taken from the first row's value.
            m_typeFromValue[i] = true;
            column.type = FieldType::Text;
            continue;
        }
        fieldTypeFromDeclared(declared, column.type, column.size);
        const char* table = sqlite3_column_table_name(m_stmt, i);
        const char* origin = sqlite3_column_origin_name(m_stmt, i);
        const char* database = sqlite3_column_database_name(m_stmt, i);
        int notNull = 0, primaryKey = 0, autoIncrement = 0;
        // Metadata is looked up only when both the table and the source column are known. If the
        // lookup fails, the column keeps the flags it had.
        if (table && origin &&
            sqlite3_table_column_metadata(m_db, database, table, origin, nullptr, nullptr, &notNull,
                                          &primaryKey, &autoIncrement) == SQLITE_OK) {
            if (primaryKey)
                column.flags |= ColumnKey;
            if (autoIncrement) {
                column.type = FieldType::AutoNumber;
                column.flags |= ColumnAutoNumber | ColumnReadOnly;
            }
        }
    }
}

// Runs once, at the first row. The storage class of each undeclared column in that row fixes its
// type for the rest of the result. For example, COUNT(*) yields an integer and becomes Integer,
// while both text and a NULL first value give Memo. The flag is then cleared so a column is never
// retyped.
void SqliteStatement::settleExpressionTypes() {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (!m_typeFromValue[i])
            continue;
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            m_columns[i].type = FieldType::Integer;
            break;
        case SQLITE_FLOAT:
            m_columns[i].type = FieldType::Float;
            break;
        case SQLITE_BLOB:
            m_columns[i].type = FieldType::Blob;
            break;
        case SQLITE_TEXT:
            m_columns[i].type = FieldType::Memo;
            break;
        default:
            m_columns[i].type = FieldType::Memo;
            break;
        }
        m_typeFromValue[i] = false;
    }
}

int SqliteStatement::parameterCount() const {
    return sqlite3_bind_parameter_count(m_stmt);
}

void SqliteStatement::bind(int position, const QVariant& value) {
    // Positions are 1-based and are checked against the statement's parameter count, so an
    // out-of-range position gets a readable message instead of SQLite's range error.
    if (position < 1 || position > parameterCount())
        throw EngineError(QStringLiteral("Parameter %1 does not exist.").arg(position));
    int rc = SQLITE_OK;
    // A variant holding a string is never bound as NULL: a null or empty string falls through to
    // the text branch and binds empty text.
    if (value.isNull() && value.typeId() != QMetaType::QString) {
        rc = sqlite3_bind_null(m_stmt, position);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, position, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(m_stmt, position, value.toLongLong());
            break;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            // The unsigned value is reinterpreted as a signed 64-bit integer, since SQLite stores
            // only signed integers.
            rc = sqlite3_bind_int64(m_stmt, position, qint64(value.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, position, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the data. This is needed because the local
            // QByteArray is destroyed at the end of the case.
            rc = sqlite3_bind_blob64(m_stmt, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: {
            // Dates and date-times are bound as text from dateText/dateTimeText, the form that
            // value() parses back with parseDateText/parseDateTimeText.
            const QByteArray text = dateText(value.toDate()).toUtf8();
            rc = sqlite3_bind_text64(m_stmt, position, text.constData(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        case QMetaType::QDateTime: {
            const QByteArray text = dateTimeText(value.toDateTime()).toUtf8();
            rc = sqlite3_bind_text64(m_stmt, position, text.constData(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        // Every other type, strings included, is bound as its QVariant::toString() text.
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, position, text.constData(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throwSqliteError(m_db, rc);
}

void SqliteStatement::bind(const QString& name, const QVariant& value) {
    // The name may be given with or without its colon: both "id" and ":id" look up ":id", so only
    // colon-prefixed parameters can be bound by name.
    const QByteArray key = (name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name).toUtf8();
    // The engine reads the name up to a NUL: "a\0b" would bind ":a". Such a name names no parameter.
    const int position = key.contains('\0') ? 0 : sqlite3_bind_parameter_index(m_stmt, key.constData());
    // sqlite3_bind_parameter_index returns 0 for an unknown name. The message shows an embedded
    // NUL as "\0" so that the name stays printable.
    if (position == 0)
        throw EngineError(QStringLiteral("Parameter '%1' does not exist.")
                              .arg(QString(name).replace(QChar(0), QStringLiteral("\\0"))));
    bind(position, value);
}

// Binds in the map's key order. An unknown name throws at that key, leaving the keys before it
// already bound.
void SqliteStatement::bindAll(const QVariantMap& named) {
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        bind(it.key(), it.value());
}

// Once a run has ended, every further call returns false until reset().
bool SqliteStatement::step() {
    if (m_done)
        return false;
    // The change total is recorded once per run, so a statement yielding many rows is compared
    // against the count from before its first step.
    if (!m_running) {
        m_running = true;
        m_totalBefore = sqlite3_total_changes64(m_db);
    }
    // SQLite prepares a statement again by itself after a schema change, inside step: the server's own
    // statement keeps the trust it was prepared with.
    if (m_trust)
        ++*m_trust;
    const int rc = sqlite3_step(m_stmt);
    if (m_trust)
        --*m_trust;
    if (rc == SQLITE_ROW) {
        if (!m_stepped) {
            m_stepped = true;
            settleExpressionTypes();
        }
        return true;
    }
    // Both completion and an error end the run.
    m_done = true;
    // For example, an UPDATE of 3 rows raises the total by 3, so the count is 3; a CREATE TABLE
    // run next leaves the total unchanged and gets 0, not the 3 that sqlite3_changes64 would still
    // report.
    if (rc == SQLITE_DONE) {
        // sqlite3_changes64 keeps the count of the last INSERT/UPDATE/DELETE: a statement that changed
        // no row (DDL, PRAGMA, a select) would repeat the previous statement's count.
        m_rowsAffected = sqlite3_total_changes64(m_db) == m_totalBefore ? 0 : sqlite3_changes64(m_db);
        return false;
    }
    // The extended error code is captured before the reset, so the error reported is the one that
    // step hit.
    const int code = sqlite3_extended_errcode(m_db);
    // Reset so that an implicit transaction the statement opened ends now, not at finalisation.
    sqlite3_reset(m_stmt);
    throwSqliteError(m_db, code);
}

// The bindings survive a reset, and m_stepped stays set, so column types settled on the first run
// are kept for later runs.
void SqliteStatement::reset() {
    sqlite3_reset(m_stmt);
    m_done = false;
    m_running = false;
    m_rowsAffected = 0;
}

void SqliteStatement::clearBindings() {
    // Every parameter becomes NULL again.
    sqlite3_clear_bindings(m_stmt);
}

// Reports the storage class of the current row's value, which can differ from the column's
// declared type.
ValueKind SqliteStatement::kind(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return ValueKind::Integer;
    case SQLITE_FLOAT:
        return ValueKind::Float;
    case SQLITE_TEXT:
        return ValueKind::Text;
    case SQLITE_BLOB:
        return ValueKind::Blob;
    default:
        return ValueKind::Null;
    }
}

qint64 SqliteStatement::int64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

// sqlite3_column_text is called before sqlite3_column_bytes so that the length matches the text
// pointer returned. The view points into SQLite's row and is valid only until the next step, reset
// or finalisation.
QByteArrayView SqliteStatement::utf8(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArrayView SqliteStatement::bytes(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
}

// `out` must have room for columns().size() entries. Text and blob views point into the current
// row, so they are valid only until the next step or reset.
void SqliteStatement::rawRow(RawValue* out) const {
    const int count = int(m_columns.size());
    for (int i = 0; i < count; ++i) {
        RawValue& v = out[i];
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            v.kind = ValueKind::Integer;
            v.integer = sqlite3_column_int64(m_stmt, i);
            break;
        case SQLITE_FLOAT:
            v.kind = ValueKind::Float;
            v.real = sqlite3_column_double(m_stmt, i);
            break;
        case SQLITE_TEXT: {
            v.kind = ValueKind::Text;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            v.data = QByteArrayView(text, sqlite3_column_bytes(m_stmt, i));
            break;
        }
        case SQLITE_BLOB: {
            v.kind = ValueKind::Blob;
            const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
            v.data = QByteArrayView(data, sqlite3_column_bytes(m_stmt, i));
            break;
        }
        default:
            v.kind = ValueKind::Null;
            break;
        }
    }
}

// Converts by the column's field type and falls back to the stored text when the value does not
// fit that type. For example, an Integer column holding "abc" yields the QString "abc", and a
// Boolean column holding 2 yields true.
QVariant SqliteStatement::value(int column) const {
    const ValueKind stored = kind(column);
    if (stored == ValueKind::Null)
        return QVariant();
    switch (m_columns[column].type) {
    case FieldType::Text:
    case FieldType::Memo:
        if (stored == ValueKind::Blob)
            return bytes(column).toByteArray();
        return QString::fromUtf8(utf8(column));
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoNumber:
        if (stored == ValueKind::Integer)
            return int64(column);
        if (stored == ValueKind::Float)
            return real(column);
        return QString::fromUtf8(utf8(column));
    case FieldType::Float:
    case FieldType::Decimal:
        if (stored == ValueKind::Integer || stored == ValueKind::Float)
            return real(column);
        return QString::fromUtf8(utf8(column));
    case FieldType::DateTime:
    case FieldType::Date: {
        // A date stored as a number is handed over as that number, unconverted.
        if (stored != ValueKind::Text)
            return stored == ValueKind::Integer ? QVariant(int64(column)) : QVariant(real(column));
        const QByteArrayView text = utf8(column);
        if (m_columns[column].type == FieldType::Date) {
            // A Date column parses only the first 10 characters, so text carrying a time part
            // after the date still reads as a date.
            const QDate date = parseDateText(text.first(qMin<qsizetype>(10, text.size())));
            if (date.isValid())
                return date;
        } else {
            const QDateTime dateTime = parseDateTimeText(text);
            if (dateTime.isValid())
                return dateTime;
        }
        return QString::fromUtf8(text); // not a date: hand it over as it is stored
    }
    case FieldType::Boolean:
        if (stored == ValueKind::Integer || stored == ValueKind::Float)
            return real(column) != 0.0;
        return QString::fromUtf8(utf8(column));
    case FieldType::Blob:
        if (stored == ValueKind::Text)
            return utf8(column).toByteArray();
        return bytes(column).toByteArray();
    }
    // Reached only for field types that the switch does not list.
    return QVariant();
}

} // namespace nv
