#pragma once

// One statement of the SQL corpus with the result it must give on the fixture database.

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

namespace nv::corpus {

/// The database a statement runs on.
enum class Target { Archive, System };

/// Whether expected rows must come in the listed order or in any order.
enum class RowOrder { AsListed, Any };

/// Text of a null value in expected rows.
inline QString nullText() {
    return QStringLiteral("<null>");
}

/// Placeholders in expected values that stand for the current local date ("yyyy-MM-dd") and its parts;
/// resolved when the result is compared.
inline QString todayText() {
    return QStringLiteral("<today>");
}
inline QString thisYearText() {
    return QStringLiteral("<year>");
}
inline QString thisMonthText() {
    return QStringLiteral("<month>");
}
inline QString thisDayText() {
    return QStringLiteral("<day>");
}

/// A statement and what it must do. A read is compared by the listed columns and rows (or by its row
/// count); a write by the rows it affects and one query run afterwards; a failure must raise an error.
struct SqlCase {
    QString name;
    QString sql;
    Target target = Target::Archive;
    QVariantMap params;

    QStringList columns;       ///< compared columns: the name the result gives, or "#n" for position n
    QVector<QStringList> rows; ///< expected values of the compared columns, as text
    RowOrder order = RowOrder::AsListed;
    int rowCount = -1;    ///< expected number of rows, checked when >= 0
    int columnCount = -1; ///< expected number of result columns, checked when >= 0

    qint64 affected = -1; ///< rows a write affects; >= 0 marks the statement as a write
    QString checkSql;     ///< query run after a write on the same database
    QString checkValue;   ///< first column of its first row, as text

    bool fails = false; ///< the engine must refuse the statement

    static SqlCase query(const QString& name, const QString& sql) {
        SqlCase c;
        c.name = name;
        c.sql = sql;
        return c;
    }
    static SqlCase write(const QString& name, const QString& sql, qint64 affected) {
        SqlCase c = query(name, sql);
        c.affected = affected;
        return c;
    }
    static SqlCase failure(const QString& name, const QString& sql) {
        SqlCase c = query(name, sql);
        c.fails = true;
        return c;
    }

    SqlCase& on(Target t) {
        target = t;
        return *this;
    }
    SqlCase& with(const QVariantMap& p) {
        params = p;
        return *this;
    }
    /// Rows of the named columns; the row count follows from them.
    SqlCase& expect(const QStringList& cols, const QVector<QStringList>& expected,
                    RowOrder rowOrder = RowOrder::AsListed) {
        columns = cols;
        rows = expected;
        order = rowOrder;
        rowCount = int(expected.size());
        return *this;
    }
    /// One row with one value in the named column.
    SqlCase& value(const QString& column, const QString& v) { return expect({column}, {{v}}); }
    SqlCase& count(int n) {
        rowCount = n;
        return *this;
    }
    SqlCase& width(int n) {
        columnCount = n;
        return *this;
    }
    SqlCase& then(const QString& sqlAfter, const QString& v) {
        checkSql = sqlAfter;
        checkValue = v;
        return *this;
    }
};

/// Every SQL text the client sends, with plausible values in its placeholders (sessions, register,
/// lending, categories, import, statistics).
QVector<SqlCase> registerCorpus();
/// The same for the administration windows and the shared helpers (scope, users, rights, settings,
/// employees, value lists, reference checks, numbering).
QVector<SqlCase> adminCorpus();
/// Jet constructs the translator and the engine must honour, with their result values.
QVector<SqlCase> jetConstructs();

} // namespace nv::corpus

Q_DECLARE_METATYPE(nv::corpus::SqlCase)
