// The SQLite engine behind the engine interface: connection strings, opening and its refusals,
// typed values and column descriptions, transactions, and the clear messages clients receive.

#include "engine/ConnectionString.h"
#include "engine/Engine.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace nv;

class TestEngine : public QObject {
    Q_OBJECT

private:
    // Holds every database file the tests make. QTemporaryDir removes the directory with the test
    // object. Each test uses its own file names because createDatabase refuses a file that already
    // exists.
    QTemporaryDir m_dir;
    // Passed to every open and create call. initTestCase sets the busy timeout before any database
    // is made. confinedClientSql changes a copy, not this object, so later tests still get
    // unconfined connections.
    EngineSettings m_settings;

    // Only forms the full name inside the temporary directory; the file need not exist, which the
    // openRefusals rows rely on when they are built.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Creates the file together with the table t that most tests share. The eleven columns give
    // one declared type for each FieldType that columnDescriptionsOfEmptyResult and tableColumns
    // check. The CHECK constraint's name carries the table, column and limit that
    // textTooLongIsRefusedClearly expects to read back as "'t.Name'" and "at most 5 characters".
    // createDatabase refuses an existing file, so calling this twice with one name throws.
    std::unique_ptr<Connection> freshDatabase(const QString& name) {
        auto db = createDatabase(path(name), m_settings);
        db->executeScript(QStringLiteral(
            "CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
            " Name VARCHAR(5) COLLATE NOCASE CONSTRAINT \"len:t.Name:5\" CHECK (length(Name) <= 5),"
            " Qty INTEGER, Small SMALLINT, Price FLOAT, Amount DECIMAL(10,2), Made DATETIME, Born DATE,"
            " Done BIT, Note LONGTEXT, Pict LONGBLOB)"));
        return db;
    }

private slots:
    // Runs once before the tests. The 5000 ms busy timeout lets the second writer in
    // secondWriterWaitsForTheFirst wait out the first writer's 300 ms hold instead of failing.
    // plus.mdb gets the single row ('ab', 7) that every jetPlus row reads, so nv_add(Name, '-')
    // gives "ab-" and nv_add(Qty, 1) gives 8.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_settings.busyTimeoutMs = 5000;
        auto plus = freshDatabase("plus.mdb");
        plus->executeScript("insert into t (Name, Qty) values ('ab', 7)");
        // The returned connection is dropped at once; other.mdb only has to exist as the target of
        // the refused ATTACH in confinedClientSql.
        freshDatabase("other.mdb");
    }

    // Each row gives a connection string and the provider, local path and password that parse must
    // yield.
    void connectionString_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<QString>("password");

        // A backslash directly before a slash still yields a single '/' in the local path.
        QTest::newRow("server form")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/nv\\/data/NvSys.mdb;"
               "Persist Security Info=False;Jet OLEDB:Database Password=quorbelt"
            << "Microsoft.Jet.OLEDB.4.0"
            << "/srv/nv/data/NvSys.mdb"
            << "quorbelt";
        // Backslashes in the Data Source become slashes, and an absent password field reads as an
        // empty string.
        QTest::newRow("backslashes")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/nv/data\\A01\\NvData.mdb"
            << "Microsoft.Jet.OLEDB.4.0"
            << "/srv/nv/data/A01/NvData.mdb"
            << "";
        // Keys match in any case with blanks around them, and the provider value keeps its own
        // case. A quoted value may hold ';' and spaces, and a trailing ';' is accepted.
        QTest::newRow("keys in any case, blanks, quotes")
            << " provider = microsoft.jet.oledb.4.0 ; DATA SOURCE=\"/a b/x;y.mdb\";jet oledb:database "
               "password=p;"
            << "microsoft.jet.oledb.4.0"
            << "/a b/x;y.mdb"
            << "p";
    }

    // The provider is compared as written, while the path comes from localPath(), which turns the
    // Data Source value into a local file path.
    void connectionString() {
        QFETCH(QString, text);
        const ConnectionString parsed = ConnectionString::parse(text);
        QTEST(parsed.provider, "provider");
        QTEST(parsed.localPath(), "localPath");
        QTEST(parsed.databasePassword, "password");
    }

    // The strings name files that openRefusals makes on its first row; building them here only
    // joins names. Each message is a part that must appear in the EngineError text.
    void openRefusals_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("message");

        QTest::newRow("missing file")
            << ConnectionString::forFile(path("none.mdb"), "quorbelt") << "Could not find file";
        QTest::newRow("wrong password")
            << ConnectionString::forFile(path("good.mdb"), "secret") << "Not a valid password.";
        QTest::newRow("not a database")
            << ConnectionString::forFile(path("junk.mdb"), "quorbelt") << "Unrecognized database format";
        QTest::newRow("foreign sqlite file")
            << ConnectionString::forFile(path("plain.mdb"), "quorbelt") << "Unrecognized database format";
        QTest::newRow("other provider")
            << "Provider=SQLOLEDB;Data Source=" + path("good.mdb") << "Provider cannot be found";
        // A string without any Provider key is refused the same way as one naming another
        // provider.
        QTest::newRow("no provider") << "Data Source=" + path("good.mdb") << "Provider cannot be found";
        // An empty Data Source is reported as a missing file, not as a provider problem.
        QTest::newRow("empty data source") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source="
                                           << "Could not find file";
    }

    void openRefusals() {
        QFETCH(QString, connection);
        QFETCH(QString, message);
        // Whichever row runs first creates good.mdb, junk.mdb and plain.mdb. Later rows find
        // good.mdb and skip this, so the files are made once per run.
        if (!QFile::exists(path("good.mdb"))) {
            createDatabase(path("good.mdb"), m_settings);
            // 4096 bytes of 'x' are not a SQLite file, so opening it must give the format error
            // rather than a password error.
            QFile junk(path("junk.mdb"));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write(QByteArray(4096, 'x'));
            junk.close();
            // A real SQLite file that was not made by this engine has no recorded password.
            EngineSettings other = m_settings;
            // plain.mdb starts as an engine database. Dropping MSysNvInfo leaves a valid SQLite
            // file, which the row expects to be refused with the same format message as junk.mdb.
            auto plain = createDatabase(path("plain.mdb"), other);
            plain->executeScript("DROP TABLE MSysNvInfo");
        }
        try {
            // Any return from openConnection fails the row; QFAIL ends the row there.
            openConnection(connection, m_settings);
            QFAIL("the connection opened");
        } catch (const EngineError& e) {
            // QVERIFY2 prints the whole message, so a refusal for the wrong reason shows its text.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // The right password still opens the good file: a refusal changed nothing.
        QVERIFY(openConnection(ConnectionString::forFile(path("good.mdb"), "quorbelt"), m_settings));
    }

    void createRefusesExistingFile() {
        auto db = freshDatabase("exists.mdb");
        db->execute("insert into t (Name) values ('a')");
        // Closing the only connection first means the refusal below comes from the file existing,
        // not from an open handle.
        db.reset();
        QVERIFY_THROWS_EXCEPTION(EngineError, createDatabase(path("exists.mdb"), m_settings));
        // Reading back the one row shows the refused create left the file's data as it was.
        QCOMPARE(openDatabase(path("exists.mdb"), m_settings)->queryValue("select count(*) from t").toInt(),
                 1);
    }

    // A query that matches no rows must still describe its columns: step() returns false, yet
    // columns() gives all eleven, with types taken from the declared ones. Only the VARCHAR(5)
    // column reports a size; DECIMAL(10,2) reports 0.
    void columnDescriptionsOfEmptyResult() {
        auto db = freshDatabase("columns.mdb");
        auto statement = db->prepare("select * from t where 1=2");
        QVERIFY(!statement->step());
        const ColumnList& columns = statement->columns();
        QCOMPARE(columns.size(), 11);
        const QList<std::pair<FieldType, int>> expected = {
            {FieldType::AutoNumber, 0}, {FieldType::Text, 5},  {FieldType::Integer, 0},
            {FieldType::SmallInt, 0},   {FieldType::Float, 0}, {FieldType::Decimal, 0},
            {FieldType::DateTime, 0},   {FieldType::Date, 0},  {FieldType::Boolean, 0},
            {FieldType::Memo, 0},       {FieldType::Blob, 0}};
        for (int i = 0; i < columns.size(); ++i) {
            QCOMPARE(int(columns[i].type), int(expected[i].first));
            QCOMPARE(columns[i].size, expected[i].second);
        }
        // The INTEGER PRIMARY KEY AUTOINCREMENT column is flagged auto-number, read-only and key.
        // The plain Name column is writable and keeps its declared name.
        QVERIFY(columns[0].has(ColumnAutoNumber) && columns[0].has(ColumnReadOnly) &&
                columns[0].has(ColumnKey));
        QVERIFY(!columns[1].has(ColumnReadOnly));
        QCOMPARE(columns[1].name, QStringLiteral("Name"));
    }

    // Expression columns have no declared type. count(*) reads as Integer and max(Price) as Float
    // only after step() has fetched the row built from the one insert with Price 1.5. The alias
    // keeps its non-ASCII text. Name + 'x' yields "ax", so prepare() gives '+' between texts its
    // joining meaning.
    void expressionColumnsTakeTheirTypeFromTheFirstRow() {
        auto db = freshDatabase("expr.mdb");
        db->execute("insert into t (Name, Price) values ('a', 1.5)");
        auto statement = db->prepare("select count(*) as 人数, max(Price) as p, Name + 'x' as n from t");
        QVERIFY(statement->step());
        QCOMPARE(statement->columns()[0].name, QStringLiteral("人数"));
        QCOMPARE(int(statement->columns()[0].type), int(FieldType::Integer));
        QCOMPARE(int(statement->columns()[1].type), int(FieldType::Float));
        QCOMPARE(statement->value(2).toString(), QStringLiteral("ax"));
    }

    void typedValuesRoundTrip() {
        auto db = freshDatabase("values.mdb");
        // prepareNative takes positional '?' markers, bound from index 1 in the column order of
        // this insert.
        auto insert =
            db->prepareNative("insert into t (Name, Qty, Small, Price, Amount, Made, Born, Done, Note, Pict)"
                              " values (?,?,?,?,?,?,?,?,?,?)");
        const QDateTime made(QDate(2026, 3, 1), QTime(9, 5, 7));
        // The explicit length of 4 keeps the leading NUL byte, which a plain C string would end
        // at.
        const QByteArray picture("\x00\x01\xff\xfe", 4);
        const QList<QVariant> values = {
            QStringLiteral("档案"),       42,     -3, 2.25, 12.5, made, QDate(1990, 12, 31), true,
            QString(1000, QChar(0x6587)), picture};
        for (int i = 0; i < values.size(); ++i)
            insert->bind(i + 1, values[i]);
        insert->step();
        QCOMPARE(insert->rowsAffected(), 1);
        // The table is new, so the first AUTOINCREMENT id is 1.
        QCOMPARE(db->lastInsertId(), 1);

        auto select =
            db->prepare("select Name, Qty, Small, Price, Amount, Made, Born, Done, Note, Pict, ID from t");
        QVERIFY(select->step());
        // Integers come back as qint64, so the int inputs 42 and -3 are widened before comparing.
        // Every other value must come back with its own type, including the date, the bool and the
        // blob.
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(select->value(i),
                     values[i].typeId() == QMetaType::Int ? QVariant(values[i].toLongLong()) : values[i]);
        QCOMPARE(select->value(10), QVariant(qint64(1)));
        // The whole-row accessor gives the stored values the per-column ones give.
        std::vector<RawValue> raw(size_t(select->columnCount()));
        // rawRow fills one RawValue per column, so the vector was sized by columnCount: 11 here,
        // with ID.
        select->rawRow(raw.data());
        for (int i = 0; i < select->columnCount(); ++i) {
            QCOMPARE(int(raw[size_t(i)].kind), int(select->kind(i)));
            if (raw[size_t(i)].kind == ValueKind::Text)
                QCOMPARE(raw[size_t(i)].data, select->utf8(i));
            if (raw[size_t(i)].kind == ValueKind::Integer)
                QCOMPARE(raw[size_t(i)].integer, select->int64(i));
        }
        // Column 9 is Pict; comparing its bytes shows the NUL and the 0xff byte survive.
        QCOMPARE(raw[9].data, QByteArrayView(picture));
        // Only one row was inserted.
        QVERIFY(!select->step());
    }

    void datesAreStoredSortably() {
        // Midnight is stored as the bare date, so it equals a date literal of that day (as in Jet).
        auto db = freshDatabase("dates.mdb");
        auto insert = db->prepareNative("insert into t (Name, Made) values (?, ?)");
        const QList<std::pair<QString, QDateTime>> rows = {
            {"mid", QDateTime(QDate(2026, 1, 31), QTime(0, 0))},
            {"ten", QDateTime(QDate(2026, 1, 31), QTime(10, 0))},
            {"feb", QDateTime(QDate(2026, 2, 1), QTime(0, 0))}};
        for (const auto& [name, made] : rows) {
            // reset() rewinds the prepared insert so it can be bound and run again for the next
            // row.
            insert->reset();
            insert->bind(1, name);
            insert->bind(2, made);
            insert->step();
        }
        QCOMPARE(db->queryValue("select Made from t where Name='mid'").toDateTime(), rows[0].second);
        // Text order does the work. '2026-01-31' <= '2026-01-31' holds, while '2026-01-31
        // 10:00:00' sorts after it, so only "mid" counts.
        QCOMPARE(db->queryValue("select count(*) from t where Made <= '2026-01-31'").toInt(), 1);
        // Both January rows sort below '2026-02-01', giving 2.
        QCOMPARE(db->queryValue("select count(*) from t where Made < '2026-02-01'").toInt(), 2);
        // Ordering by the stored text puts the February row first.
        QCOMPARE(db->queryValue("select Name from t order by Made desc").toString(), QStringLiteral("feb"));
    }

    void textTooLongIsRefusedClearly() {
        auto db = freshDatabase("long.mdb");
        db->execute("insert into t (Name) values ('文件档案管')"); // five characters fit
        try {
            // Six letters break the CHECK on length(Name), which counts characters. That is why
            // the five CJK characters above, fifteen bytes in UTF-8, were accepted.
            db->execute("insert into t (Name) values ('abcdef')");
            QFAIL("six characters were stored in a column of five");
        } catch (const EngineError& e) {
            QVERIFY2(e.message().contains("'t.Name'") && e.message().contains("at most 5 characters"),
                     qPrintable(e.message()));
        }
        // Appending 'x' to the stored five characters makes six, so the update is refused as well.
        QVERIFY_THROWS_EXCEPTION(EngineError, db->execute("update t set Name = Name + 'x'"));
        // Reading back the original text shows neither refusal changed the row.
        QCOMPARE(db->queryValue("select Name from t").toString(), QStringLiteral("文件档案管"));
    }

    void caseInsensitiveTextComparison() {
        auto db = freshDatabase("nocase.mdb");
        db->execute("insert into t (Name) values ('SYS')");
        // Name was declared COLLATE NOCASE, so '=' ignores case here.
        QCOMPARE(db->queryValue("select count(*) from t where Name = 'sys'").toInt(), 1);
    }

    void namedParameters() {
        auto db = freshDatabase("params.mdb");
        // Parameters are passed by name without the colon.
        db->execute("insert into t (Name, Qty) values (:n, :q)", {{"n", "x"}, {"q", 7}});
        // 'X' finds the stored 'x' through the column's NOCASE collation.
        QCOMPARE(db->queryValue("select Qty from t where Name = :n", {{"n", "X"}}).toInt(), 7);
        // A name the statement does not use is refused, not ignored.
        QVERIFY_THROWS_EXCEPTION(EngineError, db->execute("select 1", {{"missing", 1}}));
        // A name with a NUL inside is not the name before the NUL.
        QVERIFY_THROWS_EXCEPTION(EngineError, db->execute("update t set Qty = 8 where Name = :n",
                                                          {{QString::fromUtf8("n\0x", 3), "x"}}));
        // The refused update left Qty at 7.
        QCOMPARE(db->queryValue("select Qty from t where Name = 'x'").toInt(), 7);
    }

    // Each row is a statement that execute must refuse, with a part of the refusal message.
    void refusedStatements_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        // The delete after the semicolon must not run; refusedStatements checks afterwards that
        // the one row is still there.
        QTest::newRow("two statements") << "select 1; delete from t"
                                        << "Characters found after end of SQL statement";
        QTest::newRow("unknown table") << "select * from nothere"
                                       << "no such table";
        QTest::newRow("syntax") << "selec * from t"
                                << "syntax error";
    }

    void refusedStatements() {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        // One file per row, named after the data tag with spaces made underscores, since
        // freshDatabase cannot reuse a name.
        auto db =
            freshDatabase(QStringLiteral("refused_%1.mdb").arg(QTest::currentDataTag()).replace(' ', '_'));
        db->execute("insert into t (Name) values ('keep')");
        try {
            db->execute(sql);
            QFAIL("the statement ran");
        } catch (const EngineError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(db->queryValue("select count(*) from t").toInt(), 1);
    }

    // Client SQL on a confined connection stays within the file's own tables; what the Parts send
    // (reads, writes, DDL on the file's tables, read-only PRAGMAs) keeps working.
    void confinedClientSql_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        const QString other = path("other.mdb");
        // other.mdb was made in initTestCase, so the ATTACH is refused for what it is, not for a
        // missing file.
        QTest::newRow("attach") << QStringLiteral("attach database '%1' as o").arg(other) << false;
        QTest::newRow("detach") << "detach database main" << false;
        // VACUUM INTO would create copy.mdb; confinedClientSql checks after every row that the
        // file does not exist.
        QTest::newRow("vacuum into") << QStringLiteral("vacuum into '%1'").arg(path("copy.mdb")) << false;
        QTest::newRow("vacuum") << "vacuum" << false;
        QTest::newRow("load_extension") << "select load_extension('/tmp/x.so')" << false;
        QTest::newRow("fts3_tokenizer") << "select fts3_tokenizer('simple')" << false;
        QTest::newRow("pragma synchronous off") << "pragma synchronous=OFF" << false;
        QTest::newRow("pragma writable_schema") << "pragma writable_schema=1" << false;
        QTest::newRow("pragma user_version set") << "pragma user_version=7" << false;
        QTest::newRow("pragma journal_mode") << "pragma journal_mode=DELETE" << false;
        // Client SQL may not read, change, rename, drop or put a trigger on the password table
        // MSysNvInfo, even when it is named inside a sub-select.
        QTest::newRow("read password record") << "select * from MSysNvInfo" << false;
        QTest::newRow("password record in a sub-select")
            << "select * from (select Value from MSysNvInfo) as v" << false;
        QTest::newRow("change password record") << "delete from MSysNvInfo" << false;
        QTest::newRow("trigger on password record")
            << "create trigger tr after update on MSysNvInfo begin select 1; end" << false;
        QTest::newRow("rename password record") << "alter table MSysNvInfo rename to x" << false;
        QTest::newRow("drop password record") << "drop table MSysNvInfo" << false;
        // Creating a temporary table is refused too.
        QTest::newRow("temp table shadowing") << "create temp table MSysNvSecret (a)" << false;
        QTest::newRow("select") << "select count(*) from t" << true;
        QTest::newRow("update") << "update t set Qty = 1" << true;
        // Plain DDL on the file's own tables is allowed.
        QTest::newRow("create table") << "create table own (a integer)" << true;
        QTest::newRow("alter own table") << "alter table t add column Extra integer" << true;
        QTest::newRow("index own table") << "create index ix_t on t (Qty)" << true;
        QTest::newRow("trigger own table")
            << "create trigger tt after insert on t begin select 1; end" << true;
        QTest::newRow("pragma table_info") << "pragma table_info(t)" << true;
        QTest::newRow("pragma user_version read") << "pragma user_version" << true;
        QTest::newRow("built-in function") << "select upper('a')" << true;
        // nv_add is a function the engine registers, so client SQL may call it.
        QTest::newRow("registered function") << "select nv_add('a', 'b')" << true;
    }

    void confinedClientSql() {
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        // Each row gets its own file, named after its data tag.
        const QString name = QStringLiteral("confined_%1.mdb").arg(QTest::currentDataTag()).replace(' ', '_');
        // The 'keep' row is written through an unconfined connection that closes at once; the file
        // is then reopened confined.
        freshDatabase(name)->execute("insert into t (Name) values ('keep')");
        EngineSettings confined = m_settings;
        confined.confineClientSql = true;
        auto db = openDatabase(path(name), confined);
        try {
            // The statement is prepared and stepped to its end, so a refusal counts whether it
            // comes while preparing or while running.
            auto statement = db->prepare(sql);
            while (statement->step()) {
            }
            QVERIFY2(allowed, "the statement ran");
        } catch (const EngineError& e) {
            QVERIFY2(!allowed, qPrintable(e.message()));
            // A refusal must carry the notAuthorized code, not just any error.
            QVERIFY2(e.hasCode(errc::notAuthorized), qPrintable(e.message()));
        }
        QVERIFY(!QFileInfo::exists(path("copy.mdb")));
        // The server's own statements are not confined.
        QCOMPARE(db->prepareNative("select count(*) from MSysNvInfo")->step(), true);
        // The 'keep' row is still the only row, whatever the statement tried.
        QCOMPARE(db->queryValue("select count(*) from t").toInt(), 1);
        // A separate connection with the unconfined settings must read synchronous as 2, while the
        // refused row tried to set it OFF.
        QCOMPARE(openDatabase(path(name), m_settings)->queryValue("pragma synchronous").toInt(), 2);
    }

    // rowsAffected counts the rows of this statement only: DDL and PRAGMAs changed none.
    void rowsAffectedOfEveryKind_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qint64>("rows");
        QTest::newRow("update") << "update t set Qty = 2" << qint64(3);
        QTest::newRow("create table") << "create table more (a integer)" << qint64(0);
        QTest::newRow("pragma") << "pragma user_version" << qint64(0);
        QTest::newRow("select") << "select * from t" << qint64(0);
        QTest::newRow("delete none") << "delete from t where ID < 0" << qint64(0);
    }

    void rowsAffectedOfEveryKind() {
        QFETCH(QString, sql);
        QFETCH(qint64, rows);
        auto db = freshDatabase(QStringLiteral("rows_%1.mdb").arg(QTest::currentDataTag()).replace(' ', '_'));
        db->executeScript(
            "insert into t (Name) values ('a'); insert into t (Name) values ('b'); insert into t "
            "(Name) values ('c')");
        db->execute("update t set Qty = 1");
        auto statement = db->prepare(sql);
        // rowsAffected is read only after the statement has run to its end.
        while (statement->step()) {
        }
        QCOMPARE(statement->rowsAffected(), rows);
    }

    void transactionRollsBackUnlessCommitted() {
        auto db = freshDatabase("tx.mdb");
        {
            // A Transaction left without commit() is rolled back when it goes out of scope, so the
            // count below is 0.
            Transaction tx(*db);
            db->execute("insert into t (Name) values ('a')");
        }
        QCOMPARE(db->queryValue("select count(*) from t").toInt(), 0);
        {
            Transaction tx(*db);
            db->execute("insert into t (Name) values ('a')");
            {
                // A Savepoint destroyed without release() rolls back only its own insert, 'b', and
                // the outer transaction goes on.
                Savepoint row(*db, "row1");
                db->execute("insert into t (Name) values ('b')");
            } // undone alone
            // Released before commit, this savepoint keeps 'c' in the transaction.
            Savepoint kept(*db, "row2");
            db->execute("insert into t (Name) values ('c')");
            kept.release();
            tx.commit();
        }
        // 'a' and 'c' remain: two rows, none named 'b'.
        QCOMPARE(db->queryValue("select count(*) from t").toInt(), 2);
        QCOMPARE(db->queryValue("select count(*) from t where Name='b'").toInt(), 0);
    }

    void secondWriterWaitsForTheFirst() {
        freshDatabase("shared.mdb");
        auto first = openDatabase(path("shared.mdb"), m_settings);
        auto second = openDatabase(path("shared.mdb"), m_settings);
        // first holds an open write transaction with an uncommitted row.
        first->begin();
        first->execute("insert into t (Name) values ('one')");
        bool secondDone = false;
        QString secondError;
        // The thread uses only second. secondDone and secondError are read after join(), which
        // makes the thread's writes visible to this thread.
        std::thread writer([&] {
            try {
                Transaction tx(*second);
                const int seen = second->queryValue("select count(*) from t").toInt();
                second->execute("insert into t (Name, Qty) values ('two', :seen)", {{"seen", seen}});
                tx.commit();
                secondDone = true;
            } catch (const EngineError& e) {
                secondError = e.message();
            }
        });
        // The pause gives the thread time to reach its transaction while first still holds it. The
        // busy timeout set in initTestCase lets it wait rather than fail.
        QTest::qSleep(300);
        // Only now does first's row become visible. The second writer stores the count it read as
        // Qty, so a read made before this commit would have stored 0.
        first->commit();
        writer.join();
        QVERIFY2(secondDone, qPrintable(secondError));
        // The second writer started after the first committed, so it saw its row.
        QCOMPARE(first->queryValue("select Qty from t where Name='two'").toInt(), 1);
    }

    // Expected results of the registered nv_add. Two texts join even when both hold digits: '1'
    // and '2' give "12". A text that reads as a number adds to a number: '1' and 2 give 3. A real
    // makes a real result: 1.5 + 2 = 3.5. A null argument gives null. The column rows read
    // plus.mdb's row ('ab', 7).
    void jetPlus_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("texts concatenate") << "nv_add('a', 'b')" << QVariant("ab");
        QTest::newRow("digit texts concatenate") << "nv_add('1', '2')" << QVariant("12");
        QTest::newRow("numbers add") << "nv_add(1, 2)" << QVariant(qint64(3));
        QTest::newRow("text number and number add") << "nv_add('1', 2)" << QVariant(qint64(3));
        QTest::newRow("reals add") << "nv_add(1.5, 2)" << QVariant(3.5);
        QTest::newRow("null wins") << "nv_add(null, 'a')" << QVariant();
        QTest::newRow("column text") << "nv_add(Name, '-')" << QVariant("ab-");
        QTest::newRow("column number") << "nv_add(Qty, 1)" << QVariant(qint64(8));
    }

    void jetPlus() {
        QFETCH(QString, expression);
        auto db = openDatabase(path("plus.mdb"), m_settings);
        // prepareNative passes the nv_add call through exactly as written. plus.mdb is reopened
        // for each row.
        auto select = db->prepareNative("select " + expression + " from t");
        QVERIFY(select->step());
        // The first column is mapped by its kind. Any other kind, null here, becomes an invalid
        // QVariant, which is what the "null wins" row expects.
        const QVariant value = select->kind(0) == ValueKind::Text
                                   ? QVariant(QString::fromUtf8(select->utf8(0)))
                               : select->kind(0) == ValueKind::Integer ? QVariant(select->int64(0))
                               : select->kind(0) == ValueKind::Float   ? QVariant(select->real(0))
                                                                       : QVariant();
        QTEST(value, "expected");
    }

    void tableColumns() {
        auto db = freshDatabase("meta.mdb");
        // "T" finds table t, so the lookup ignores case.
        const ColumnList columns = db->tableColumns("T");
        QCOMPARE(columns.size(), 11);
        QCOMPARE(int(columns[0].type), int(FieldType::AutoNumber));
        QCOMPARE(columns[1].size, 5);
        QVERIFY(db->hasTable("t") && !db->hasTable("u"));
        // A table that does not exist throws rather than giving an empty list.
        QVERIFY_THROWS_EXCEPTION(EngineError, db->tableColumns("u"));
    }
};

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
