// Every SQL text the client sends, run through the engine (Jet dialect translated for SQLite) on a real
// template database with a small fixture, and checked against the result the client relies on; then
// the Jet constructs one by one with their result values.

#include "CorpusFixture.h"
#include "SqlCase.h"
#include "engine/JetTranslator.h"

#include <QDate>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;
using namespace nv::corpus;

namespace {

/// A result as read from a statement: column names and the values of every row.
struct ResultTable {
    // Names come from the statement's column info; rows hold each value as read and are turned
    // into text only when compared.
    QStringList names;
    QVector<QVariantList> rows;
};

// Steps the statement to its end, reading every column of each row, and only then takes the column
// names, so one call both runs a read and drains it.
ResultTable readAll(Statement& statement) {
    ResultTable table;
    while (statement.step()) {
        QVariantList row;
        for (int i = 0; i < statement.columnCount(); ++i)
            row.append(statement.value(i));
        table.rows.append(row);
    }
    for (const ColumnInfo& column : statement.columns())
        table.names.append(column.name);
    return table;
}

// Renders a value as the corpus writes it. Invalid becomes "<null>", date-times "yyyy-MM-dd
// HH:mm:ss", and booleans "true"/"false". Doubles get 15 significant digits, so 92.0 gives "92"
// and 80.5 stays "80.5". Byte arrays show only their length.
QString cellText(const QVariant& value) {
    if (!value.isValid())
        return nullText();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    default:
        return value.toString();
    }
}

/// An expected value with the date placeholders replaced by today's date and its parts.
QString resolved(const QString& expected) {
    // Only a value that is a placeholder as a whole is replaced. Month and day carry no leading
    // zero, so the third month gives "3".
    const QDate today = QDate::currentDate();
    if (expected == todayText())
        return today.toString(QStringLiteral("yyyy-MM-dd"));
    if (expected == thisYearText())
        return QString::number(today.year());
    if (expected == thisMonthText())
        return QString::number(today.month());
    if (expected == thisDayText())
        return QString::number(today.day());
    return expected;
}

/// Position of a compared column: "#n", else the name as the result spells it, else the name in any
/// letter case; -1 when the result has no such column.
int columnIndex(const QStringList& names, const QString& wanted) {
    // "#n" is a zero-based position taken as given: "#2" is the third column and a non-number
    // gives 0; runRead checks the range. An exact name wins over one that differs only in case.
    if (wanted.startsWith(QLatin1Char('#')))
        return wanted.mid(1).toInt();
    const qsizetype exact = names.indexOf(wanted);
    if (exact >= 0)
        return int(exact);
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Rows come by value, so sorting leaves the caller's list alone. With RowOrder::Any both sides are
// sorted, so only the rows themselves, with their repeats, must agree.
QString joinedRows(QStringList rows, RowOrder order) {
    if (order == RowOrder::Any)
        rows.sort();
    return rows.join(QLatin1Char('\n'));
}

/// The statement as sent and as the translator turns it, for failure messages.
QString describe(const QString& sql) {
    // A statement the translator refuses still yields a message, with the translator's error in
    // place of the translation.
    QString translated;
    try {
        translated = translateJetSql(sql);
    } catch (const EngineError& error) {
        translated = QStringLiteral("(not translated: %1)").arg(error.message());
    }
    return QStringLiteral("\n  sent:       %1\n  translated: %2").arg(sql, translated);
}

} // namespace

class TestSqlCorpus : public QObject {
    Q_OBJECT

private:
    // m_dir holds the fixture and every copy and is deleted with the test object. m_copies numbers
    // the copies so each case gets its own file name: "case-1", "case-2" and so on.
    QTemporaryDir m_dir;
    std::unique_ptr<CorpusFixture> m_fixture;
    int m_copies = 0;

    // QTest tells rows apart by name, so a repeated name ends the whole run at once instead of
    // producing ambiguous rows.
    static void addRows(const QVector<SqlCase>& cases) {
        QTest::addColumn<SqlCase>("sqlCase");
        QSet<QString> names;
        for (const SqlCase& sqlCase : cases) {
            if (names.contains(sqlCase.name))
                qFatal("two corpus rows are named \"%s\"", qPrintable(sqlCase.name));
            names.insert(sqlCase.name);
            QTest::newRow(qPrintable(sqlCase.name)) << sqlCase;
        }
    }

    // A fresh copy per case keeps the writes of one case from reaching the next. fails is checked
    // before affected, so a refused statement is never run as a write.
    void run(const SqlCase& sqlCase) {
        std::unique_ptr<Connection> db;
        try {
            db = m_fixture->openCopy(sqlCase.target, QStringLiteral("case-%1").arg(++m_copies));
        } catch (const EngineError& error) {
            QFAIL(qPrintable(error.message()));
        }
        if (sqlCase.fails)
            runFailure(*db, sqlCase);
        else if (sqlCase.affected >= 0)
            runWrite(*db, sqlCase);
        else
            runRead(*db, sqlCase);
    }

    // Prepare, bind and reading all sit in the try because the refusal may come at any of them;
    // any EngineError with a message passes.
    static void runFailure(Connection& db, const SqlCase& sqlCase) {
        try {
            auto statement = db.prepare(sqlCase.sql);
            statement->bindAll(sqlCase.params);
            const ResultTable result = readAll(*statement);
            QFAIL(qPrintable(QStringLiteral("the engine accepted the statement (%1 rows, %2 affected)%3")
                                 .arg(result.rows.size())
                                 .arg(statement->rowsAffected())
                                 .arg(describe(sqlCase.sql))));
        } catch (const EngineError& error) {
            QVERIFY2(!error.message().isEmpty(), "an error without a message");
        }
    }

    // The affected count is compared before the check query runs. The check's first value goes
    // through cellText, so count(*) after the delete reads "0".
    static void runWrite(Connection& db, const SqlCase& sqlCase) {
        qint64 affected = -1;
        try {
            affected = db.execute(sqlCase.sql, sqlCase.params);
        } catch (const EngineError& error) {
            QFAIL(qPrintable(error.message() + describe(sqlCase.sql)));
        }
        QCOMPARE(affected, sqlCase.affected);
        if (sqlCase.checkSql.isEmpty())
            return;
        QString after;
        try {
            after = cellText(db.queryValue(sqlCase.checkSql));
        } catch (const EngineError& error) {
            QFAIL(qPrintable(QStringLiteral("check query: ") + error.message() + describe(sqlCase.checkSql)));
        }
        QCOMPARE(after, resolved(sqlCase.checkValue));
    }

    // The row count alone is compared only when no columns are listed, since expect() sets it from
    // the listed rows and the row comparison then covers it.
    static void runRead(Connection& db, const SqlCase& sqlCase) {
        ResultTable result;
        try {
            auto statement = db.prepare(sqlCase.sql);
            statement->bindAll(sqlCase.params);
            result = readAll(*statement);
        } catch (const EngineError& error) {
            QFAIL(qPrintable(error.message() + describe(sqlCase.sql)));
        }
        if (sqlCase.columnCount >= 0)
            QCOMPARE(result.names.size(), sqlCase.columnCount);
        if (sqlCase.rowCount >= 0 && sqlCase.columns.isEmpty())
            QCOMPARE(result.rows.size(), sqlCase.rowCount);
        if (sqlCase.columns.isEmpty())
            return;

        // Each listed column is resolved once and must lie inside the result before any row is
        // read.
        QVector<int> indexes;
        for (const QString& wanted : sqlCase.columns) {
            const int index = columnIndex(result.names, wanted);
            QVERIFY2(index >= 0 && index < result.names.size(),
                     qPrintable(QStringLiteral("no column %1 in the result (%2)")
                                    .arg(wanted, result.names.join(QStringLiteral(", ")))));
            indexes.append(index);
        }
        // Each row becomes one "a | b" line, so a single QCOMPARE shows both whole tables on a
        // mismatch.
        QStringList actual;
        for (const QVariantList& row : result.rows) {
            QStringList cells;
            for (int index : indexes)
                cells.append(cellText(row.at(index)));
            actual.append(cells.join(QStringLiteral(" | ")));
        }
        QStringList expected;
        for (const QStringList& row : sqlCase.rows) {
            QStringList cells;
            for (const QString& cell : row)
                cells.append(resolved(cell));
            expected.append(cells.join(QStringLiteral(" | ")));
        }
        QCOMPARE(joinedRows(actual, sqlCase.order), joinedRows(expected, sqlCase.order));
    }

private slots:
    // The fixture is built once for all rows; a failure here fails initTestCase, and no case then
    // runs.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        EngineSettings settings;
        settings.busyTimeoutMs = 5000;
        try {
            m_fixture = std::make_unique<CorpusFixture>(m_dir.path(), settings);
        } catch (const EngineError& error) {
            QFAIL(qPrintable(QStringLiteral("building the fixture: ") + error.message()));
        }
    }

    // Both corpora share one data table, so their case names must not overlap.
    void statements_data() { addRows(registerCorpus() + adminCorpus()); }

    void statements() {
        QFETCH(SqlCase, sqlCase);
        run(sqlCase);
    }

    void constructs_data() { addRows(jetConstructs()); }

    void constructs() {
        QFETCH(SqlCase, sqlCase);
        run(sqlCase);
    }
};

QTEST_GUILESS_MAIN(TestSqlCorpus)
#include "tst_sqlcorpus.moc"
