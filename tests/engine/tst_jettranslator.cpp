// The Jet-dialect translator: exact output for the constructs it rewrites, values that match Jet's
// meaning when SQLite runs the output, every statement text the clients send preparing on SQLite,
// and clean errors (never a crash or a hang) for text that is not a statement.

#include "engine/EngineError.h"
#include "engine/JetTranslator.h"

#include <QRandomGenerator>
#include <QTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>
#include <vector>

using namespace nv;

namespace {

/// An in-memory SQLite database holding the tables the statements below name, with the columns they
/// use. nv_add is registered as the engine registers it, so that statements calling it prepare.
class Database {
public:
    // Opens a private in-memory database and registers nv_add for two arguments, UTF-8 and
    // deterministic, so translated statements calling it prepare and run. If the open fails,
    // qFatal ends the whole test run.
    Database() {
        if (sqlite3_open(":memory:", &m_db) != SQLITE_OK)
            qFatal("cannot open an in-memory database");
        sqlite3_create_function_v2(m_db, "nv_add", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nvAdd,
                                   nullptr, nullptr, nullptr);
    }
    // sqlite3_close_v2 defers the actual close until any unfinalized statement is finalized.
    ~Database() { sqlite3_close_v2(m_db); }
    // Copying is deleted so that only one object owns and closes m_db.
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Used only for the fixture. sqlite3_exec runs every statement in the text. A failure is fatal
    // because no test can run without the tables. The error text is copied before sqlite3_free
    // releases it.
    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const QByteArray message(error);
            sqlite3_free(error);
            qFatal("fixture SQL failed: %s", message.constData());
        }
    }

    /// Empty when SQLite accepts the statement, otherwise its message.
    QString prepareError(const QString& sql) const {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        // prepare_v2 compiles only the first statement and points tail at the text after it.
        const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail);
        // The message is read right after the prepare, while it still describes this failure.
        const QString message = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
        // sqlite3_finalize accepts a null statement, so this also runs after a failed prepare.
        sqlite3_finalize(stmt);
        // Only the first statement was compiled, so any remaining text other than a single ";" is
        // reported. A text such as "select 1; delete from t" thus cannot pass on its first
        // statement alone.
        if (rc == SQLITE_OK && tail && QByteArray(tail).trimmed().size() > 0 &&
            QByteArray(tail).trimmed() != ";")
            return QStringLiteral("text after the first statement: ") + QString::fromUtf8(tail);
        return message;
    }

    /// The first column of the first row as text ("<null>" for null), or the error as "error: …".
    QString scalar(const QString& sql) const {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
            return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        QString value;
        // Only the first row is stepped; any later rows are ignored.
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            // Non-null values come back in SQLite's text form, so a REAL -3 reads "-3.0" and an
            // integer 3 reads "3". Null is marked "<null>" to tell it apart from an empty string.
            value = sqlite3_column_type(stmt, 0) == SQLITE_NULL
                        ? QStringLiteral("<null>")
                        : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        } else if (rc == SQLITE_DONE) {
            // A query that yields no row gives "<no row>", not an empty string.
            value = QStringLiteral("<no row>");
        } else {
            // An error while running is returned as text, like a prepare error, so the comparison
            // shows it.
            value = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        }
        sqlite3_finalize(stmt);
        return value;
    }

private:
    // Opened in the constructor and closed in the destructor.
    sqlite3* m_db = nullptr;

    // Texts join, numbers add, null stays null: enough for the statements here to prepare and run.
    static void nvAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
        // Either argument null gives null. For example, 'a' + Left(null, 1) evaluates to null.
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
        } else if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
            // Both arguments TEXT: their bytes are joined. SQLITE_TRANSIENT makes SQLite copy the
            // result, because joined is freed when it leaves this scope.
            const QByteArray joined = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))) +
                                      reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
            sqlite3_result_text(ctx, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
        } else {
            // Any other mix is summed as doubles, so 1 and 2 give the REAL 3.0, and a text that is
            // not a number reads as 0.
            sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) + sqlite3_value_double(argv[1]));
        }
    }
};

// These are the tables and columns the client statements in clientStatementsPrepare name. Their
// types are loose, since those statements only need to prepare. Only nums and dates hold rows, for
// evaluatesLikeJet. nums holds 1 to 5 for the TOP rows. dates holds the last second of 30 January,
// a bare 31 January, a time that day and 1 February, so "= #1/31/2024#" finds 1 row and the
// one-day range finds 2.
const char* const schema = R"sql(
CREATE TABLE Act_NVSys (CompanyCode TEXT, AccountNo TEXT, AccountName TEXT, CompanyName TEXT);
CREATE TABLE AppUser (ID INTEGER, uCode TEXT, uName TEXT, uPassword TEXT, gName TEXT);
CREATE TABLE AppUserGroup (gName TEXT, gMemo TEXT, bmid INTEGER, F1 INTEGER, F2 INTEGER, F3 INTEGER,
                           S1 TEXT, S2 TEXT, S3 TEXT);
CREATE TABLE AppGroupDesktopClass (gName TEXT, cName TEXT);
CREATE TABLE AppMenu (mName TEXT, mCaption TEXT, mLevel INTEGER, mIndex INTEGER, mIsParent INTEGER);
CREATE TABLE AppAction (mName TEXT, aName TEXT);
CREATE TABLE AppGroupMenu (gName TEXT, mName TEXT);
CREATE TABLE AppGroupAction (gName TEXT, mName TEXT, aName TEXT, fName TEXT);
CREATE TABLE AppLog (uName TEXT, cName TEXT, CZ TEXT, RQ TEXT, SJ TEXT);
CREATE TABLE AppSelect (DATASET TEXT, FIELDNAME TEXT, AUTOUPDATE INTEGER, DATASELECT TEXT,
                        DefaultRow INTEGER);
CREATE TABLE Sys_FuncTree_erp (FuncNodeNo TEXT, FuncNodeName TEXT, PrevNodeNo TEXT, ObjectType TEXT,
                               ObjectName TEXT);
CREATE TABLE Sys_FuncItem (ObjectType TEXT, IndexNo TEXT, FuncItemNo TEXT, FuncItemName TEXT, PrevItemNo TEXT,
                           FuncItemDesc TEXT);
CREATE TABLE Sys_GroupFuncRight (CompanyCode TEXT, UserGroupNo TEXT, FuncNodeNo TEXT, ObjectName TEXT,
                                 FuncItems TEXT, GrantDate TEXT);
CREATE TABLE BM (ID INTEGER, MC TEXT, ParentCode INTEGER, ZT INTEGER, S1 TEXT, S2 TEXT);
CREATE TABLE YGLB (ID INTEGER, MC TEXT);
CREATE TABLE YG (ID INTEGER, BH TEXT, XM TEXT, BMID INTEGER, YGLBID INTEGER, JSFF INTEGER, LZ INTEGER,
                 YWYBZ INTEGER, YGIMAGE BLOB);
CREATE TABLE YG_Pict (ID INTEGER, YGID INTEGER, Ext TEXT, pict BLOB, V1 TEXT, V2 TEXT, V3 TEXT, V4 TEXT);
CREATE TABLE Pub_ItemType (ItemType INTEGER, TypeName TEXT, ParentCode INTEGER, ZT INTEGER, S1 TEXT, S2 TEXT);
CREATE TABLE Pub_Project (ItemType INTEGER, TypeName TEXT, ParentCode INTEGER, ZT INTEGER, S1 TEXT, S2 TEXT,
                          F1 REAL, F2 REAL);
CREATE TABLE project (id INTEGER, Pid INTEGER, Name TEXT, Flag INTEGER, OrderIndex TEXT);
CREATE TABLE zc_Project (id INTEGER, Pid INTEGER, Name TEXT, Flag INTEGER, OrderIndex TEXT);
CREATE TABLE zc_ItemType (id INTEGER, Pid INTEGER, Name TEXT, Flag INTEGER, OrderIndex INTEGER);
CREATE TABLE ItemType (ID INTEGER, pid INTEGER, Name TEXT, Orderby INTEGER, Flag INTEGER);
CREATE TABLE CompanyInfo (fAccountID INTEGER, fCompanyName TEXT, fAuditNum INTEGER);
CREATE TABLE TableColumns (ID INTEGER PRIMARY KEY AUTOINCREMENT, TableName TEXT, ColumnName TEXT,
                           IsShow INTEGER, Width INTEGER);
CREATE TABLE zc_Item (ItemNO TEXT, ItemName TEXT, GG TEXT, ItemType TEXT, Config TEXT, IncType TEXT,
                      Depart TEXT, Use TEXT, BgEmpoyee TEXT, Qty INTEGER, DjDate TEXT, Area TEXT, BZ TEXT);
CREATE TABLE zc_jc (BillNo INTEGER PRIMARY KEY AUTOINCREMENT, BillDate TEXT, bh TEXT, mc TEXT, jcrq TEXT);
CREATE TABLE zc_gh (BillNo INTEGER PRIMARY KEY AUTOINCREMENT, BillDate TEXT, bh TEXT, ghrq TEXT);
CREATE TABLE zc_zy (BillNo INTEGER, BillDate TEXT, bh TEXT);
CREATE TABLE zc_bg (bh TEXT, BillNo INTEGER PRIMARY KEY AUTOINCREMENT, BillDate TEXT);
CREATE TABLE zc_ql (BillNO INTEGER PRIMARY KEY AUTOINCREMENT, BillDate TEXT, bh TEXT);
CREATE TABLE zc_wx (BillNo INTEGER PRIMARY KEY AUTOINCREMENT, BillDate TEXT, bh TEXT);
CREATE TABLE MaxBillNo (TableName TEXT, MaxNo INTEGER);
CREATE TABLE ExportCompTable (Code TEXT, Name TEXT, DataType TEXT, Type TEXT, NVSystem TEXT,
                              OrderIndex INTEGER);
CREATE TABLE Inv_ItemList (ID INTEGER);
CREATE TABLE CK (ID INTEGER, F1 INTEGER);
CREATE TABLE HP (ID INTEGER, hplbid INTEGER);
CREATE TABLE CGSH (hpid INTEGER);
CREATE TABLE XSKD (hpid INTEGER);
CREATE TABLE KCPD (hpid INTEGER);
CREATE TABLE XSKDZB (khid INTEGER);
CREATE TABLE XSTHZB (khid INTEGER);
CREATE TABLE CGSHZB (ckid INTEGER, gysid INTEGER);
CREATE TABLE CGTHZB (gysid INTEGER);
CREATE TABLE LLZB (ckid INTEGER);
CREATE TABLE KCPDZB (ckid INTEGER);
CREATE TABLE CKDBZB (DCCID INTEGER, DRCID INTEGER);
CREATE TABLE t (a TEXT, b TEXT, c INTEGER, d TEXT, id INTEGER);
CREATE TABLE u (a TEXT, b TEXT, c INTEGER, id INTEGER);
CREATE TABLE nums (ID INTEGER);
INSERT INTO nums VALUES (1), (2), (3), (4), (5);
CREATE TABLE dates (d TEXT);
INSERT INTO dates VALUES ('2024-01-30 23:59:59'), ('2024-01-31'), ('2024-01-31 10:00:00'), ('2024-02-01');
)sql";

/// Translates, turning an EngineError into a test failure with its message.
QString translated(const QString& jet) {
    // Returning the message instead of letting the exception escape makes a failing row show it as
    // the actual value in a QCOMPARE.
    try {
        return translateJetSql(jet);
    } catch (const EngineError& e) {
        return QStringLiteral("EngineError: ") + e.message();
    }
}

} // namespace

class TestJetTranslator : public QObject {
    Q_OBJECT

private:
    // One database shared by all tests. The tests only prepare statements or run selects on it, so
    // the fixture rows stay as loaded.
    Database m_db;

private slots:
    // The schema is loaded once; a failure here ends the run through qFatal.
    void initTestCase() { m_db.exec(schema); }

    // ---- exact output of what is rewritten, and what is left alone ----------------------------------

    void translates_data() {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("expected");

        // TOP n → LIMIT n at the end of its own SELECT.
        QTest::newRow("top") << "select top 5 * from t order by a"
                             << "select * from t order by a limit 5";
        // TOP n is removed and LIMIT n is appended at the end of the same SELECT, after its ORDER
        // BY. A DISTINCT before TOP stays where it is.
        QTest::newRow("distinct top") << "select distinct top 3 a from t"
                                      << "select distinct a from t limit 3";
        // In a sub-select, the LIMIT goes inside its own parentheses, before the ')' that closes
        // that SELECT.
        QTest::newRow("top in sub-select")
            << "select a from t where b in (select top 1 b from u order by c desc)"
            << "select a from t where b in (select b from u order by c desc limit 1)";
        QTest::newRow("top in scalar sub-select") << "select (select top 1 a from u) as x from t"
                                                  << "select (select a from u limit 1) as x from t";
        // SQLite accepts LIMIT only at the end of a whole compound, so each member with TOP is
        // wrapped as "select * from (…)". The closing ORDER BY 1 stays outside and sorts the
        // union.
        QTest::newRow("top in every union member")
            << "select top 2 a from t union select top 3 b from u order by 1"
            << "select * from (select a from t limit 2) union select * from (select b from u limit 3) order "
               "by 1";
        // Members without TOP are left unwrapped.
        QTest::newRow("top in second union member")
            << "select a from t union all select top 1 b from u"
            << "select a from t union all select * from (select b from u limit 1)";
        // The limit goes after the last token and before any trailing blanks and line breaks.
        QTest::newRow("top with line breaks") << "select top 1 a\r\nfrom t\r\n"
                                              << "select a\r\nfrom t limit 1\r\n";
        // The limit goes before the semicolon as well.
        QTest::newRow("top before semicolon") << "select top 1 a from t;"
                                              << "select a from t limit 1;";
        // In INSERT … SELECT, the limit belongs to the SELECT.
        QTest::newRow("insert from top") << "insert into t (a) select top 2 b from u"
                                         << "insert into t (a) select b from u limit 2";
        // TOP with PERCENT is not rewritten.
        QTest::newRow("top percent stays") << "select top 10 percent * from t"
                                           << "select top 10 percent * from t";
        // "top" that is not followed by a number is read as a name.
        QTest::newRow("column named top") << "select top from t"
                                          << "select top from t";

        // IIf, IsNull, Switch → CASE and IS NULL.
        QTest::newRow("iif") << "select iif(c > 1, 'x', 'y') from t"
                             << "select CASE WHEN c > 1 THEN 'x' ELSE 'y' END from t";
        // IIf becomes CASE WHEN … THEN … ELSE … END, with nested calls giving nested CASEs; the
        // function name matches in any case.
        QTest::newRow("nested iif")
            << "select IIF(a, iif(b, 1, 2), 3) from t"
            << "select CASE WHEN a THEN CASE WHEN b THEN 1 ELSE 2 END ELSE 3 END from t";
        // IsNull(x) becomes "(x IS NULL)" in parentheses, so a NOT in front still negates the
        // whole test.
        QTest::newRow("isnull") << "select * from t where IsNull(a) or not isnull(b)"
                                << "select * from t where (a IS NULL) or not (b IS NULL)";
        // SQL's own IS NULL and IS NOT NULL are untouched.
        QTest::newRow("is null stays") << "select * from t where a is null and b is not null"
                                       << "select * from t where a is null and b is not null";
        // Switch pairs become WHEN/THEN in order, with no ELSE, so when no condition holds the
        // result is null.
        QTest::newRow("switch") << "select switch(c=1, 'x', c=2, 'y') from t"
                                << "select CASE WHEN c=1 THEN 'x' WHEN c=2 THEN 'y' END from t";
        // Both rewrites at once. max(ID) has no known type, so max(ID)+1 becomes nv_add, while
        // count(*) + 1 in "plus of numbers" stays a plain sum.
        QTest::newRow("new number")
            << "select iif(isnull(max(ID)), 1, max(ID)+1) from YGLB where ID > 0"
            << "select CASE WHEN (max(ID) IS NULL) THEN 1 ELSE nv_add(max(ID), 1) END from YGLB where ID > 0";

        // "+": texts join, numbers add, nv_add() decides when the types are not known.
        QTest::newRow("plus of texts") << "select 'a' + 'b' from t"
                                       << "select ('a' || 'b') from t";
        // Text literals and the text results of Left and UCase are known texts. Every '+' between
        // them becomes '||', and the whole chain is wrapped in one pair of parentheses.
        QTest::newRow("plus chain of texts") << "select 'a' + Left(a, 1) + UCase(b) + 'c' from t"
                                             << "select ('a' || substr(a, 1, 1) || upper(b) || 'c') from t";
        // Number literals, count(*), length() and a product are known numbers, so '+' stays
        // SQLite's addition.
        QTest::newRow("plus of numbers") << "select 1 + 2, count(*) + 1, Len(a) + c * 2 from t"
                                         << "select 1 + 2, count(*) + 1, length(a) + c * 2 from t";
        // Columns have no known type, so the choice between adding and joining is left to nv_add
        // at run time.
        QTest::newRow("plus of columns") << "select a + b from t"
                                         << "select nv_add(a, b) from t";
        // '+' groups from the left: a+b+c is nv_add(nv_add(a, b), c).
        QTest::newRow("plus chain of columns") << "select a+b+c from t"
                                               << "select nv_add(nv_add(a, b), c) from t";
        // One known text with one unknown operand is not enough to choose joining.
        QTest::newRow("plus of text and column") << "select 'x' + a from t"
                                                 << "select nv_add('x', a) from t";
        // '+' and '-' share a level and group from the left, so c - 1 is taken whole as the first
        // operand.
        QTest::newRow("plus after minus") << "select c - 1 + a from t"
                                          << "select nv_add(c - 1, a) from t";
        QTest::newRow("plus in comparison") << "select * from t where a + b = 'xy'"
                                            << "select * from t where nv_add(a, b) = 'xy'";
        // Each operand keeps its own parentheses inside the join.
        QTest::newRow("plus of parenthesised texts") << "select ('a') + ('b')"
                                                     << "select (('a') || ('b'))";
        // An IIf whose two branches are both texts counts as a text.
        QTest::newRow("plus of iif texts") << "select iif(c, 'x', 'y') + 'z' from t"
                                           << "select (CASE WHEN c THEN 'x' ELSE 'y' END || 'z') from t";
        // A sign before a single operand is not a '+' between two, so all four forms stay as
        // written.
        QTest::newRow("unary signs stay") << "select -c, +c, - 1, -(c) from t"
                                          << "select -c, +c, - 1, -(c) from t";

        // "&" always joins and reads null as ''; Mod binds below * and /.
        QTest::newRow("ampersand") << "select a & b from t"
                                   << "select (ifnull(a,'') || ifnull(b,'')) from t";
        // Each '&' operand except a literal is wrapped in ifnull(…,''), so a null part reads as an
        // empty string. A chain becomes one '||' join.
        QTest::newRow("ampersand chain") << "select a & '-' & b from t"
                                         << "select (ifnull(a,'') || '-' || ifnull(b,'')) from t";
        // '&' binds looser than '+', so b + c is a single operand, itself an nv_add.
        QTest::newRow("ampersand below plus") << "select a & b + c from t"
                                              << "select (ifnull(a,'') || ifnull(nv_add(b, c),'')) from t";
        // Mod becomes '%'.
        QTest::newRow("mod") << "select c Mod 3 from t"
                             << "select c % 3 from t";
        // Here * and / bind tighter than Mod, but SQLite puts '%' on their level and reads left to
        // right. The parentheses keep the grouping, so 7 mod 2 * 3 is 7 % 6 = 1 and not (7 % 2) *
        // 3 = 3.
        QTest::newRow("mod below times") << "select c mod 2 * c from t"
                                         << "select c % (2 * c) from t";
        // Mod binds tighter than '+', as '%' does in SQLite, so no parentheses are added.
        QTest::newRow("mod above plus") << "select 1 + c MOD 2 from t"
                                        << "select 1 + c % 2 from t";

        // True and False are stored as 1 and 0; not inside texts or names.
        QTest::newRow("true false") << "update t set c = True, d = false where id = TRUE"
                                    << "update t set c = 1, d = 0 where id = 1";
        // True and False in any case become 1 and 0. Inside quotes, in brackets or after a dot
        // they are text or names and stay.
        QTest::newRow("true in text and names") << "select 'True', [False], t.True from t"
                                                << "select 'True', \"False\", t.True from t";

        // Date literals → the stored text form.
        QTest::newRow("date") << "select * from t where d = #2024-01-31#"
                              << "select * from t where d = '2024-01-31'";
        // A #…# date becomes a quoted text in the stored form, so it compares as text with stored
        // values. A month-first date with a time becomes year-month-day and keeps the time.
        QTest::newRow("US date and time") << "select #1/31/2024 10:05:00#"
                                          << "select '2024-01-31 10:05:00'";
        // Midnight drops the time and leaves the bare date.
        QTest::newRow("midnight") << "select #2024-01-31 00:00:00#"
                                  << "select '2024-01-31'";
        // Year first with slashes, and single-digit parts padded to two digits.
        QTest::newRow("date with slashes") << "select #2024/1/31#"
                                           << "select '2024-01-31'";

        // Names in brackets, texts in double quotes.
        QTest::newRow("brackets") << "select [a b].[c] from [t 1]"
                                  << "select \"a b\".\"c\" from \"t 1\"";
        // Bracketed names become double-quoted, each part of a dotted name separately. A double
        // quote inside brackets is doubled in the quoted name.
        QTest::newRow("quote in brackets") << "select [a\"b] from t"
                                           << "select \"a\"\"b\" from t";
        // Double-quoted text becomes single-quoted: each "" becomes one ", and each apostrophe is
        // doubled.
        QTest::newRow("double-quoted text") << "select * from t where a = \"it's \"\"x\"\"\""
                                            << "select * from t where a = 'it''s \"x\"'";
        // Single-quoted text is copied unchanged, with nothing rewritten inside it.
        QTest::newRow("single-quoted text stays") << "select * from t where a = 'it''s \"x\" [y] #1# + True'"
                                                  << "select * from t where a = 'it''s \"x\" [y] #1# + True'";
        // Each apostrophe of the double-quoted text is doubled, giving three quotes at each end.
        QTest::newRow("names in comma text") << "select * from BM where MC in ('办公室',\"'档案 室'\")"
                                             << "select * from BM where MC in ('办公室','''档案 室''')";

        // DELETE with Jet's target list.
        QTest::newRow("delete star") << "delete * from t where c = 1"
                                     << "delete from t where c = 1";
        // The target list between DELETE and FROM, '*' or 't.*', is dropped.
        QTest::newRow("delete table star") << "delete t.* from t where c = 1"
                                           << "delete from t where c = 1";
        // A bracketed target is dropped too, and the table's brackets become double quotes.
        QTest::newRow("delete bracket star") << "DELETE [t].* FROM [t]"
                                             << "DELETE FROM \"t\"";
        // A DELETE without a target list is left alone, double blank included.
        QTest::newRow("delete stays") << "Delete  from zc_Item"
                                      << "Delete  from zc_Item";
        // Several statements are each rewritten, and their semicolons stay.
        QTest::newRow("several statements") << "delete * from t; delete * from u;"
                                            << "delete from t; delete from u;";

        // Jet functions.
        QTest::newRow("now date time") << "select Now(), date(), TIME()"
                                       << "select datetime('now','localtime'), date('now','localtime'), "
                                          "time('now','localtime')";
        // Now, Date and Time with no arguments become SQLite's date functions on the local clock.
        // Nz with one argument falls back to ''.
        QTest::newRow("nz") << "select Nz(a), Nz(c, 0) from t"
                            << "select ifnull(a, ''), ifnull(c, 0) from t";
        // Right(a, n) becomes substr(a, -(n), n), which writes the length expression twice. Mid
        // with two arguments becomes substr to the end of the text.
        QTest::newRow("left right mid")
            << "select Left(a, 2), Right(a, Len(b) - 1), Mid(a, 2), Mid(a, 2, 3) from t"
            << "select substr(a, 1, 2), substr(a, -(length(b) - 1), length(b) - 1), substr(a, 2), substr(a, "
               "2, 3) from t";
        QTest::newRow("len trims cases")
            << "select Len(a), Trim(a), LTrim(a), RTrim(a), UCase(a), LCase(a) from t"
            << "select length(a), trim(a), ltrim(a), rtrim(a), upper(a), lower(a) from t";
        // strftime gives zero-padded text, so each part is cast to INTEGER: January gives 1, not
        // "01".
        QTest::newRow("date parts")
            << "select Year(d), Month(d), Day(d), Hour(d), Minute(d), Second(d) from t"
            << "select CAST(strftime('%Y', d) AS INTEGER), CAST(strftime('%m', d) AS INTEGER), "
               "CAST(strftime('%d', d) AS INTEGER), CAST(strftime('%H', d) AS INTEGER), "
               "CAST(strftime('%M', d) AS INTEGER), CAST(strftime('%S', d) AS INTEGER) from t";
        // CInt and CLng round before casting. Int is floor, so -2.5 gives -3. Fix only casts,
        // cutting toward zero, so -2.5 gives -2. Val casts to NUMERIC.
        QTest::newRow("conversions")
            << "select CStr(c), CInt(c), CLng(c), CDbl(c), Int(c), Fix(c), Val(a) from t"
            << "select CAST(c AS TEXT), CAST(round(c) AS INTEGER), CAST(round(c) AS INTEGER), "
               "CAST(c AS REAL), floor(c), CAST(c AS INTEGER), CAST(a AS NUMERIC) from t";
        // Space(n) pads an empty string to width n through printf.
        QTest::newRow("instr space") << "select InStr(a, 'x'), Space(3) from t"
                                     << "select instr(a, 'x'), printf('%*s', 3, '') from t";
        QTest::newRow("function names in any case")
            << "select left(a,1), LEFT(a,1), LeFt(a,1) from t"
            << "select substr(a, 1, 1), substr(a, 1, 1), substr(a, 1, 1) from t";
        // Functions SQLite already has pass through unchanged.
        QTest::newRow("other functions stay") << "select count(*), max(c), sum(c), avg(c), min(c), abs(c), "
                                                 "round(c, 2), count(distinct a) from t"
                                              << "select count(*), max(c), sum(c), avg(c), min(c), abs(c), "
                                                 "round(c, 2), count(distinct a) from t";
        // Known names called with an argument count the mapping does not cover stay as written.
        QTest::newRow("other argument counts stay") << "select InStr(2, a, 'x'), Left(a), Now(1) from t"
                                                    << "select InStr(2, a, 'x'), Left(a), Now(1) from t";

        // Everything else passes through as written.
        QTest::newRow("operators") << "select * from t where a <> 'x' and b like '%x%' and c in (1, 2) and c "
                                      "between 1 and 2 and not c = 3 and a not like 'y%' and c not in (4)"
                                   << "select * from t where a <> 'x' and b like '%x%' and c in (1, 2) and c "
                                      "between 1 and 2 and not c = 3 and a not like 'y%' and c not in (4)";
        QTest::newRow("joins")
            << "select x.a from t x left outer join u y on x.id = y.id inner join u z on z.id = x.id"
            << "select x.a from t x left outer join u y on x.id = y.id inner join u z on z.id = x.id";
        QTest::newRow("parameters") << "select * from t where a = :code and b = ?"
                                    << "select * from t where a = :code and b = ?";
        // Comments are copied as they are, and nothing inside them is rewritten.
        QTest::newRow("comments") << "select a -- a + b\r\nfrom t /* isnull(x) */ where c = 1 -- end"
                                  << "select a -- a + b\r\nfrom t /* isnull(x) */ where c = 1 -- end";
        QTest::newRow("chinese alias") << "select count(*) as 人数 from zc_Item"
                                       << "select count(*) as 人数 from zc_Item";
        // A closing quote directly followed by a keyword is left as written.
        QTest::newRow("quote touching keyword") << "update AppUser set uPassword = 'x'where uCode = 'SYS'"
                                                << "update AppUser set uPassword = 'x'where uCode = 'SYS'";
        QTest::newRow("create table") << "CREATE TABLE x (a VARCHAR(5) COLLATE NOCASE, b INTEGER)"
                                      << "CREATE TABLE x (a VARCHAR(5) COLLATE NOCASE, b INTEGER)";
        // A CASE written in SQL stays, while a '+' of texts inside it still becomes '||'.
        QTest::newRow("case stays") << "select case when c = 1 then 'a' + 'b' else b end from t"
                                    << "select case when c = 1 then ('a' || 'b') else b end from t";
        // Unbalanced parentheses are not refused here; the text is passed on unchanged.
        QTest::newRow("unbalanced stays") << "select (a from t"
                                          << "select (a from t";
        QTest::newRow("stray parenthesis stays") << "select a) from t"
                                                 << "select a) from t";
    }

    void translates() {
        QFETCH(QString, jet);
        QFETCH(QString, expected);
        // A translation error appears as the "EngineError: " text, compared against the expected
        // statement.
        QCOMPARE(translated(jet), expected);
    }

    // ---- Jet's date literal forms -----------------------------------------------------------------------

    void dateLiterals_data() {
        // Each row is the text between the '#' marks and the stored form it must give.
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QString>("expected"); // empty: refused

        QTest::newRow("iso") << "2024-01-31"
                             << "2024-01-31";
        // Single-digit month and day are padded to two digits.
        QTest::newRow("iso short parts") << "2024-1-5"
                                         << "2024-01-05";
        QTest::newRow("year first slashes") << "2024/01/31"
                                            << "2024-01-31";
        // With the year last, slashes or dashes read month first.
        QTest::newRow("month first") << "1/31/2024"
                                     << "2024-01-31";
        QTest::newRow("month first dashes") << "01-31-2024"
                                            << "2024-01-31";
        // When the first number cannot be a month, as 13 cannot, it is the day: 13/1/2024 is 13
        // January.
        QTest::newRow("day first when no month") << "13/1/2024"
                                                 << "2024-01-13";
        // Two-digit years: 24 reads as 2024 and 85 as 1985.
        QTest::newRow("two-digit year 20xx") << "1/31/24"
                                             << "2024-01-31";
        QTest::newRow("two-digit year 19xx") << "1/31/85"
                                             << "1985-01-31";
        QTest::newRow("leap day") << "2024-02-29"
                                  << "2024-02-29";
        QTest::newRow("with seconds") << "2024-01-31 10:05:09"
                                      << "2024-01-31 10:05:09";
        // A time without seconds gets ":00".
        QTest::newRow("without seconds") << "2024-01-31 10:05"
                                         << "2024-01-31 10:05:00";
        QTest::newRow("midnight") << "2024-01-31 00:00:00"
                                  << "2024-01-31";
        // 10:05 PM adds twelve hours, giving 22:05. 12:30 PM stays 12:30. 12:00 AM is midnight, so
        // only the date is kept.
        QTest::newRow("pm") << "1/31/2024 10:05 PM"
                            << "2024-01-31 22:05:00";
        QTest::newRow("noon pm") << "1/31/2024 12:30 pm"
                                 << "2024-01-31 12:30:00";
        QTest::newRow("midnight am") << "1/31/2024 12:00 AM"
                                     << "2024-01-31";
        // English month names are read abbreviated or in full, before or after the day.
        QTest::newRow("day month name year") << "31-Jan-2024"
                                             << "2024-01-31";
        QTest::newRow("month name first") << "January 31, 2024"
                                          << "2024-01-31";
        // September has 30 days, so the 31st is refused while the 30th is accepted.
        QTest::newRow("no 31st of September") << "31 Sept 2024"
                                              << "";
        QTest::newRow("september") << "30 Sept 2024"
                                   << "2024-09-30";
        // A time alone gets the date 1899-12-30.
        QTest::newRow("time alone") << "10:05:30"
                                    << "1899-12-30 10:05:30";
        // Blanks around the literal are ignored.
        QTest::newRow("blanks inside") << " 2024-01-31 "
                                       << "2024-01-31";

        // Each refused row breaks one rule: a day or month out of range, 29 February outside a
        // leap year, hour 24, minute 60, 13 with PM, a missing part, no separators, or a 'T'
        // between date and time.
        QTest::newRow("no such day") << "13/45/2024"
                                     << "";
        QTest::newRow("not a leap year") << "2023-02-29"
                                         << "";
        QTest::newRow("month 13") << "2024-13-01"
                                  << "";
        QTest::newRow("hour 24") << "2024-01-31 24:00"
                                 << "";
        QTest::newRow("minute 60") << "2024-01-31 10:60"
                                   << "";
        QTest::newRow("13 pm") << "13:00 PM"
                               << "";
        QTest::newRow("letters") << "abc"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no day") << "2024-01"
                                << "";
        QTest::newRow("no year") << "1/31"
                                 << "";
        QTest::newRow("hour without minutes") << "2024-01-31 10"
                                              << "";
        QTest::newRow("digits run together") << "20240131"
                                             << "";
        QTest::newRow("iso T") << "2024-01-31T10:00"
                               << "";
    }

    void dateLiterals() {
        QFETCH(QString, literal);
        QFETCH(QString, expected);
        // The literal is wrapped as "select #…#" so it passes through the whole translator.
        const QString jet = QStringLiteral("select #") + literal + u'#';
        if (expected.isEmpty()) {
            // Refusals are checked on translateJetSql itself, since translated() would turn the
            // exception into a string.
            QVERIFY_THROWS_EXCEPTION(EngineError, translateJetSql(jet));
            return;
        }
        QCOMPARE(translated(jet), QStringLiteral("select '") + expected + u'\'');
    }

    // ---- what SQLite computes from the output matches Jet ----------------------------------------------

    void evaluatesLikeJet_data() {
        // Each row runs the translated statement on m_db and compares the first value as text, as
        // scalar() prints it.
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("expected");

        QTest::newRow("Right two") << "select Right('abc', 2)"
                                   << "bc";
        // Right(…, 0) is substr('abc', -0, 0), an empty string.
        QTest::newRow("Right zero") << "select Right('abc', 0)"
                                    << "";
        // substr('abc', -5, 5) starts before the text and returns all three characters.
        QTest::newRow("Right beyond length") << "select Right('abc', 5)"
                                             << "abc";
        // A null text stays null.
        QTest::newRow("Right of null") << "select Right(null, 2)"
                                       << "<null>";
        QTest::newRow("Left") << "select Left('abc', 2)"
                              << "ab";
        QTest::newRow("Mid three") << "select Mid('abcdef', 2, 3)"
                                   << "bcd";
        QTest::newRow("Mid two") << "select Mid('abcdef', 3)"
                                 << "cdef";
        // Len counts characters, so two CJK characters give 2.
        QTest::newRow("Len of Chinese") << "select Len('档案')"
                                        << "2";
        QTest::newRow("InStr") << "select InStr('abc', 'c')"
                               << "3";
        // floor returns a REAL, so -3 prints as "-3.0".
        QTest::newRow("Int rounds down") << "select Int(-2.5)"
                                         << "-3.0";
        // Fix casts, which cuts toward zero.
        QTest::newRow("Fix cuts") << "select Fix(-2.5)"
                                  << "-2";
        QTest::newRow("CInt rounds") << "select CInt(2.7)"
                                     << "3";
        // CAST AS NUMERIC reads the leading 12 and drops the rest.
        QTest::newRow("Val") << "select Val('12abc')"
                             << "12";
        QTest::newRow("Space") << "select '[' & Space(3) & ']'"
                               << "[   ]";
        QTest::newRow("Year") << "select Year(#2024-01-31 10:05:00#)"
                              << "2024";
        QTest::newRow("Month") << "select Month(#2024-01-31 10:05:00#)"
                               << "1";
        QTest::newRow("Minute") << "select Minute(#2024-01-31 10:05:00#)"
                                << "5";
        // Weekday counts a Sunday as 1.
        QTest::newRow("Weekday of a Sunday") << "select Weekday(#2024-01-28#)"
                                             << "1";
        QTest::newRow("Nz with value") << "select Nz(null, 5)"
                                       << "5";
        // Nz(null) gives an empty text, not "<null>".
        QTest::newRow("Nz alone") << "select Nz(null)"
                                  << "";
        // CASE WHEN null takes the ELSE branch.
        QTest::newRow("iif on null") << "select iif(null, 'a', 'b')"
                                     << "b";
        // abs of the smallest 64-bit integer raises an integer overflow in SQLite. The CASE never
        // evaluates that branch, so the result is 'a'.
        QTest::newRow("iif is lazy") << "select iif(1 = 1, 'a', abs(-9223372036854775808))"
                                     << "a";
        // The value of the first true condition wins; later true ones are ignored.
        QTest::newRow("switch first true") << "select switch(1 = 2, 'a', 2 = 2, 'b', 3 = 3, 'c')"
                                           << "b";
        // With no ELSE in the CASE, the result is null.
        QTest::newRow("switch none true") << "select switch(1 = 2, 'a')"
                                          << "<null>";
        // An empty text is not null, so the sum is 1 + 0 = 1.
        QTest::newRow("isnull") << "select isnull(null) + isnull('')"
                                << "1";
        QTest::newRow("texts join") << "select 'a' + 'b'"
                                    << "ab";
        // Left(null, 1) is null, and joining with '||' makes the whole result null.
        QTest::newRow("plus with null") << "select 'a' + Left(null, 1)"
                                        << "<null>";
        QTest::newRow("ampersand reads null as empty") << "select 'a' & null & 'b'"
                                                       << "ab";
        // Numbers joined with '&' become the text "12".
        QTest::newRow("ampersand of numbers") << "select 1 & 2"
                                              << "12";
        // 1 + 2 is added first, giving 3, and then joined: "x3".
        QTest::newRow("ampersand below plus") << "select 'x' & 1 + 2"
                                              << "x3";
        // 7 % (2 * 3) = 1.
        QTest::newRow("mod below times") << "select 7 mod 2 * 3"
                                         << "1";
        QTest::newRow("True") << "select True"
                              << "1";
        QTest::newRow("double-quoted text") << "select \"it's \"\"q\"\"\""
                                            << "it's \"q\"";
        // Of the four rows in dates, only the bare '2024-01-31' equals the literal.
        QTest::newRow("date equals stored midnight") << "select count(*) from dates where d = #1/31/2024#"
                                                     << "1";
        // '2024-01-31' and '2024-01-31 10:00:00' fall in the range; '2024-01-30 23:59:59' and
        // '2024-02-01' do not.
        QTest::newRow("dates of one day")
            << "select count(*) from dates where d >= #2024-01-31# and d < #2024-02-01#"
            << "2";
        // TOP 2 by ID descending keeps 5 and 4, so the minimum is 4.
        QTest::newRow("top with order") << "select min(ID) from (select top 2 ID from nums order by ID desc)"
                                        << "4";
        // 2 rows plus 1 row with UNION ALL gives 3.
        QTest::newRow("top in union members")
            << "select count(*) from (select top 2 ID from nums union all select top 1 ID from nums)"
            << "3";
        // Whichever row the unordered TOP 1 keeps, the union with 4 and 5 sorted descending starts
        // at 5.
        QTest::newRow("top then union order") << "select ID from (select top 1 ID from nums union select ID "
                                                 "from nums where ID > 3 order by 1 desc)"
                                              << "5";
    }

    void evaluatesLikeJet() {
        QFETCH(QString, jet);
        QFETCH(QString, expected);
        // A translation error becomes the text that is run, so the row fails with SQLite's message
        // about it.
        const QString sql = translated(jet);
        QCOMPARE(m_db.scalar(sql), expected);
    }

    // ---- every statement text of the clients prepares on SQLite ------------------------------------------

    void clientStatementsPrepare_data() {
        // Each row is a statement text as the clients send it. After translation it only has to
        // prepare on m_db against the tables in schema.
        QTest::addColumn<QString>("jet");

        // The department query with its parent name, as the clients build it. The sources below
        // are pieced onto it.
        const QString deptQuery = QStringLiteral(
            " SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID");
        // The department query, filtered by ID, wrapped as a derived table named C, so it can
        // stand wherever allSource does.
        const QString restrictedSource =
            u'(' + deptQuery + QStringLiteral(" where C.ID in (1,3,7)") + QStringLiteral(") C");
        const QString allSource = QStringLiteral(" BM C ");
        // Ends in "from YG Y," so that either source can follow as the second table.
        const QString employees =
            QStringLiteral(" select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC,  iif(YWYBZ, '是', '否') as "
                           "aYWYBZ,  switch(JSFF=1, "
                           "'月薪', JSFF=2, '计件') as aJSFF,  iif(LZ, '是', '否') as aLZ  from YG Y,");

        // Designed queries of the providers.
        QTest::newRow("accounts") << "select * from Act_NVSys";
        QTest::newRow("users") << "select * from appuser";
        QTest::newRow("user groups") << "select a.*,b.mc from AppUserGroup a,bm b where a.bmid=b.id";
        QTest::newRow("desktop classes") << "select * from AppGroupDesktopClass";
        QTest::newRow("menus") << "select * from AppMenu";
        QTest::newRow("menus in order") << "select * from AppMenu order by mIndex";
        QTest::newRow("usage log") << "select * from AppLog order by RQ desc,uName,SJ";
        QTest::newRow("app select") << "select * from Appselect";
        QTest::newRow("departments with parent")
            << "SELECT A.MC  AS ParentName, B.*\r\nFROM  BM AS B LEFT JOIN  BM AS A "
               "ON B.ParentCode=A.ID";
        QTest::newRow("employee classes") << "select * from YGLB";
        QTest::newRow("photos") << "select * from yg_pict";
        QTest::newRow("categories with parent")
            << "SELECT A.TypeName AS ParentName, B.*\r\nFROM Pub_ItemType AS B LEFT "
               "JOIN Pub_ItemType AS A ON B.ParentCode=A.ItemType";
        QTest::newRow("projects with parent")
            << "SELECT A.TypeName AS ParentName, B.*\r\nFROM Pub_Project AS B LEFT "
               "JOIN Pub_Project AS A ON B.ParentCode=A.ItemType";
        QTest::newRow("project") << "select * from project";
        QTest::newRow("company") << "select * from CompanyInfo";
        QTest::newRow("table columns") << "select * from TableColumns";
        QTest::newRow("register") << "select * from zc_item";
        QTest::newRow("lendings") << "select * from zc_jc";
        // "where 1=2" only has to prepare, not return rows.
        QTest::newRow("returns, none") << "select * from zc_gh where 1=2 ";
        QTest::newRow("moves") << "select * from zc_zy";
        QTest::newRow("changes") << "select * from zc_bg ";
        QTest::newRow("clearances") << "select * from zc_ql";
        QTest::newRow("repairs") << "select * from zc_wx";
        QTest::newRow("item types") << "select * from zc_ItemType";

        // Statements of the change sets.
        QTest::newRow("change insert")
            << "insert into zc_item (ItemNO, ItemName, Qty) values (:ItemNO, :ItemName, :Qty)";
        QTest::newRow("change update")
            << "update zc_item set ItemName = :ItemName where ItemNO = :ItemNO and BZ is null";
        QTest::newRow("change delete") << "delete from zc_item where ItemNO = :ItemNO";

        // Reads and writes of the shared helpers.
        QTest::newRow("new number") << "select iif(isnull(max(ID)), 1, max(ID)+1) from YGLB where ID > 0";
        QTest::newRow("new number of editor")
            << "select iif(isnull(max(ID)), 1, max(ID)+1) from ItemType where ID > 0";
        QTest::newRow("new number, no filter") << "select iif(isnull(max(ID)), 1, max(ID)+1) from YGLB";
        QTest::newRow("new photo number")
            << "select iif(isnull(max(ID)), 1, max(ID)+1) as picid from YG_Pict";
        QTest::newRow("references HP")
            << " select count(*) from CGSH where hpid = 5 union  select count(*) from XSKD "
               "where hpid = 5 union  select count(*) from KCPD where hpid = 5";
        QTest::newRow("references HPLB") << " select count(*) from HP where hplbid = 5";
        QTest::newRow("references CUST")
            << " select count(*) from XSKDZB where khid = 5 union  select count(*) from "
               "XSTHZB where khid = 5";
        QTest::newRow("references CK")
            << " select count(*) from CGSHZB where ckid = 5 union  select count(*) from LLZB "
               "where ckid = 5 union  select count(*) from KCPDZB where ckid = 5 union  select "
               "count(*) from CKDBZB where DCCID = 5 union  select count(*) from CKDBZB where "
               "DRCID = 5";
        QTest::newRow("references PUR")
            << " select count(*) from CGSHZB where gysid = 5 union  select count(*) from "
               "CGTHZB where gysid = 5";
        QTest::newRow("references ITEMTYPE") << " select count(*) from hp where hplbid = 5";
        QTest::newRow("references DEPT")
            << " select count(*) from CK where F1 = 5 union  select count(*) from "
               "AppUserGroup where gMemo = '5' union  select count(*) from YG where bmid = 5";
        QTest::newRow("references YHZ") << " select count(*) from AppUser where gName = '管理员'";
        QTest::newRow("counter read") << "Select MaxNo from MaxBillNo where TableName='Wy_ZHBXzb202401'";
        QTest::newRow("counter insert")
            << "INSERT into MaxBillNo(TableName,MaxNo) VALUES ('Wy_ZHBXzb202401',2)";
        QTest::newRow("counter update")
            << "update MaxBillNo set MaxNo = 3 where TableName = 'Wy_ZHBXzb202401'";
        QTest::newRow("project children")
            << " select TypeName from Pub_Project  where ParentCode = (select ItemType from "
               "Pub_Project where TypeName='民族')";

        // Login, session and data scope.
        QTest::newRow("login user") << "select * from AppUser where uCode = 'SYS'";
        // The closing quote touches "where" with no blank between them.
        QTest::newRow("password update") << "update AppUser set uPassword = 'abc'where uCode = 'SYS'";
        // TOP 1 becomes LIMIT 1 at the end of the statement.
        QTest::newRow("scope root") << " select top 1 bmid  from AppUserGroup where gName='管理员'";
        QTest::newRow("department rows") << " select ID, ParentCode,MC  from bm";
        QTest::newRow("all department ids") << " select id from bm ";
        QTest::newRow("all department names") << " select mc from bm ";
        QTest::newRow("department query") << deptQuery;
        QTest::newRow("department query in scope") << deptQuery + QStringLiteral(" where C.ID in (1,3,7)");
        QTest::newRow("department names, all")
            << QStringLiteral(" select MC from ") + allSource + QStringLiteral(" order by MC ");
        QTest::newRow("department names, scope")
            << QStringLiteral(" select MC from ") + restrictedSource + QStringLiteral(" order by MC ");
        QTest::newRow("staff, all")
            << " select Y.XM   from YG Y, BM C  where   Y.BMID = C.ID  and C.MC in ( select mc "
               "from bm ) order by Y.XM ";
        // The double-quoted text holds apostrophes, which are doubled when it becomes
        // single-quoted.
        QTest::newRow("staff, scope") << " select Y.XM   from YG Y, BM C  where   Y.BMID = C.ID  and C.MC in "
                                         "('办公室',\"'档案 室'\") order by Y.XM ";

        // Main window, editors, lists.
        QTest::newRow("group rights") << "select * from Sys_GroupFuncRight where UserGroupNo = '管理员'";
        QTest::newRow("register in order") << "select * from zc_Item order by ItemType,ItemNO";
        QTest::newRow("register, all") << "select * from zc_Item   order by ItemNO";
        QTest::newRow("register, category")
            << "select * from zc_Item   Where ItemType= '文书档案' order by ItemNO";
        QTest::newRow("value list titles") << "select id,name from zc_Project where pid=9990 ";
        QTest::newRow("category names") << "select TypeName from Pub_ItemType order by TypeName";
        QTest::newRow("duplicate category")
            << "select ItemType from pub_ItemType where 1=1 and ItemType =  102 ";
        QTest::newRow("duplicate department") << "select ID from BM where 1=1 and ID =  12 ";
        QTest::newRow("script read") << "select * from YGLB";
        QTest::newRow("script delete") << "delete from YGLB";
        QTest::newRow("script insert") << "insert into YGLB(ID,MC) Values(1,'正式工') ";
        // False and True in VALUES become 0 and 1.
        QTest::newRow("script insert with yes/no and blob")
            << "insert into YG(ID,BH,XM,BMID,YGLBID,JSFF,LZ,YWYBZ,YGIMAGE) "
               "Values(1,'001','张三',2,1,1,False,True,null) ";
        QTest::newRow("script insert starting with blob") << "insert into YG_Pict(pict,ID) Values(Null,1) ";
        QTest::newRow("users, own command") << "select * from AppUser";
        QTest::newRow("group names") << "select gName from AppUserGroup";
        QTest::newRow("largest user id") << "select max(ID) from AppUser";
        QTest::newRow("user's group") << "select gName from AppUser where ID=3";
        QTest::newRow("menus missing")
            << "select count(*) from AppGroupMenu where gName = '财务组' and mName not in "
               "(select mName from AppGroupMenu where gName = '管理员')";
        // mName+aName has no known type, so each becomes nv_add inside the NOT IN sub-selects. It
        // prepares only because the fixture registers nv_add.
        QTest::newRow("actions missing")
            << "select count(*) from AppAction where mName in (select mName from AppGroupMenu where gname = "
               "'财务组') "
               "and mName+aName not in (select mName+aName from AppGroupAction where gname = '财务组') and "
               "mName+aName not in (select mName+aName from appaction where mname in (select mname from "
               "appgroupMenu "
               "where gname='管理员') and mName+aName not in (select mName+aName from AppGroupAction where "
               "gName='管理员'))";
        QTest::newRow("function tree")
            << "select F.FuncNodeNo,F.FuncNodeName,F.PrevNodeNo,F.ObjectType,F.ObjectName,"
               "U.UserGroupNo,U.FuncItems from Sys_FuncTree_erp F left outer join (select * "
               "from Sys_GroupFuncRight where CompanyCode='NV' and UserGroupNo='管理员') U on "
               "F.FuncNodeNo=U.FuncNodeNo order by F.FuncNodeNo";
        QTest::newRow("function items")
            << "select FuncItemNo,FuncItemName,PrevItemNo,FuncItemDesc from Sys_FuncItem "
               "where ObjectType='Bill'";
        QTest::newRow("rights delete")
            << "delete from Sys_GroupFuncRight where CompanyCode='NV' and UserGroupNo='管理员'";
        // Single-quoted text with double quotes inside is copied as written.
        QTest::newRow("rights insert")
            << "insert into Sys_GroupFuncRight values('NV','管理员','0101','mnuItem_New',"
               "'Add,\"Edit all\"','2024-01-31')";
        QTest::newRow("group in use") << "select count(*) from AppUser where gName = '管理员'";
        QTest::newRow("approval items delete") << "delete from Sys_FuncItem where Indexno like '04%' ";
        QTest::newRow("approval item insert")
            << "insert into  Sys_FuncItem(ObjectType,IndexNo,FuncItemNo,FuncItemName) "
               "Values('Bill','041','Auditing2','二审')";
        QTest::newRow("approved bills") << " select count(*) from Inv_ItemList";
        QTest::newRow("approved bills, designed") << "select count(*) from Inv_ItemList";

        // Employees.
        QTest::newRow("employees, all")
            << employees + allSource + QStringLiteral(" where   Y.BMID = C.ID   order by BH ");
        QTest::newRow("employees, scope")
            << employees + restrictedSource + QStringLiteral(" where   Y.BMID = C.ID   order by BH ");
        QTest::newRow("employees of subtree")
            << employees + QStringLiteral("BM C where   Y.BMID = C.ID  and C.ID In(1,3 )  order by BH ");
        QTest::newRow("employees of root")
            << employees + QStringLiteral(
                               "BM C where   Y.BMID = C.ID  and C.ID In( select id from bm  )  order by BH ");
        QTest::newRow("department tree, all") << QStringLiteral(" SELECT A.MC  AS ParentName, C.*  FROM  ") +
                                                     allSource +
                                                     QStringLiteral(" LEFT JOIN  BM  A ON C.ParentCode=A.ID");
        QTest::newRow("department tree, scope")
            << QStringLiteral(" SELECT A.MC  AS ParentName, C.*  FROM  ") + restrictedSource +
                   QStringLiteral(" LEFT JOIN  BM  A ON C.ParentCode=A.ID");
        QTest::newRow("photo delete") << "delete from YG_Pict where  ygid=5";
        QTest::newRow("department name") << "select MC from BM where ID = 3";
        QTest::newRow("class name") << "select MC from YGLB where ID = 2";
        QTest::newRow("photo of employee") << "select * from Yg_Pict where ygid =5";
        QTest::newRow("empty photo rows") << "select * from yg_pict where id = -1";

        // Value lists.
        QTest::newRow("value list") << " select Name from zc_Project where Pid = 9991 order by Name ";
        QTest::newRow("value list editing")
            << " select * from zc_Project where Flag = 0 and id <> 0  and pid = 9993 "
               "order by OrderIndex ";
        QTest::newRow("value list new id") << "select Max(ID)+1 from zc_Project";

        // Excel import.
        QTest::newRow("import map")
            << "select Code,Name,DataType from ExportCompTable where Type = 'zc_Item' and "
               "NVSystem ='档案管理' order by OrderIndex";
        QTest::newRow("import map, all")
            << "select Code,Name,DataType from ExportCompTable order by OrderIndex";
        QTest::newRow("import clear") << "Delete  from zc_Item";
        QTest::newRow("import row") << " Insert Into zc_Item(ItemNO,ItemName,Qty)  Values('A01','档案',3)";
        QTest::newRow("import row with id") << " Insert Into YGLB(id,MC)  Values(1,'正式工')";

        // Statistics by each dimension.
        const char* const columns[] = {" Depart ", " ItemType ", " IncType ",
                                       " Use ",    " Area ",     " BgEmpoyee "};
        // Each label is paired by position with a column in the array above; both arrays hold six
        // entries, matching the loop bound.
        const char* const labels[] = {"使用部门", "资产分类", "增加方式", "使用情况", "存放地点", "保管人员"};
        for (int i = 0; i < 6; ++i) {
            const QString column = QString::fromUtf8(columns[i]);
            // The data tag includes the column with its blanks.
            QTest::addRow("statistics by %s", columns[i])
                << QStringLiteral("select ") + column + QStringLiteral(" as ") +
                       QString::fromUtf8(labels[i]) +
                       QStringLiteral(",count(*) as 人数 from  zc_Item group by ") + column;
        }
    }

    void clientStatementsPrepare() {
        QFETCH(QString, jet);
        const QString sql = translated(jet);
        const QString error = m_db.prepareError(sql);
        // A failing row prints the original text, its translation and SQLite's message.
        if (!error.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1\n  translated: %2\n  SQLite: %3").arg(jet, sql, error)));
    }

    // ---- text that is no statement: an error, never a crash or a hang ------------------------------------

    void rejects_data() {
        // The message column holds a part matched ignoring case; an empty one accepts any
        // non-empty message.
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("message"); // a part of the message; empty: any message

        QTest::newRow("unterminated text") << "select 'abc from t"
                                           << "no closing quote";
        QTest::newRow("unterminated double-quoted text") << "select \"abc from t"
                                                         << "no closing quote";
        QTest::newRow("unterminated bracket") << "select [abc from t"
                                              << "no closing bracket";
        // A line break inside brackets counts as an unclosed bracket.
        QTest::newRow("bracket across lines") << "select [a\nb] from t"
                                              << "no closing bracket";
        QTest::newRow("unterminated date") << "select * from t where d = #2024-01-31"
                                           << "closing '#'";
        // The message must quote the date as written.
        QTest::newRow("invalid date") << "select * from t where d = #13/45/2024#"
                                      << "#13/45/2024#";
        QTest::newRow("unterminated comment") << "select 1 /* note"
                                              << "comment";
        // An IN list with nothing between its parentheses is refused, with or without NOT.
        QTest::newRow("empty in list") << "select MC from BM where ID in ( )"
                                       << "IN list is empty";
        QTest::newRow("empty not in list") << "select MC from BM where ID not in ()"
                                           << "IN list is empty";
        // Empty, blank, semicolon-only and comment-only texts are all reported as empty.
        QTest::newRow("empty") << ""
                               << "empty";
        QTest::newRow("blank") << " \r\n\t "
                               << "empty";
        QTest::newRow("only semicolons") << " ; ;"
                                         << "empty";
        QTest::newRow("only a comment") << "-- nothing here"
                                        << "empty";
        // Switch needs pairs of condition and value: three arguments, or none, are refused.
        QTest::newRow("switch without pairs") << "select switch(c = 1, 'a', 'b') from t"
                                              << "Switch";
        QTest::newRow("switch without arguments") << "select switch() from t"
                                                  << "Switch";
        // The offending character is named by code point in the message, e.g. "U+0001".
        QTest::newRow("control character") << QStringLiteral("select\x01 1") << "U+0001";
        // The explicit length of 16 keeps the NUL and the text after it in the string.
        QTest::newRow("NUL character") << QString::fromUtf16(u"select 1\0 from t", 16) << "U+0000";
        // A high surrogate with no low surrogate after it.
        QTest::newRow("lone surrogate in text") << QString::fromUtf16(u"select '\xD800'") << "U+D800";

        // 10000 levels of each kind of nesting must each end in "nested too deeply".
        const int deep = 10000;
        QTest::newRow("nested parentheses")
            << QString(deep, u'(') + u'1' + QString(deep, u')') << "nested too deeply";
        QTest::newRow("unclosed parentheses")
            << QStringLiteral("select ") + QString(deep, u'(') << "nested too deeply";
        QTest::newRow("nested calls")
            << QStringLiteral("select ") + QStringLiteral("f(").repeated(deep) + u'1' + QString(deep, u')')
            << "nested too deeply";
        QTest::newRow("nested signs")
            << QStringLiteral("select ") + QStringLiteral("- ").repeated(deep) + u'1' << "nested too deeply";
        QTest::newRow("nested not") << QStringLiteral("select ") + QStringLiteral("not ").repeated(deep) +
                                           u'1'
                                    << "nested too deeply";
        // The source is flat, but 300 '+' between columns become 300 nested nv_add calls, and
        // these count as depth.
        QTest::newRow("long chain of nv_add")
            << QStringLiteral("select ") + QStringLiteral("a + ").repeated(300) + u'a' << "nested too deeply";
        // Right writes its length expression twice, and here each length is the next Right. Forty
        // levels would double the text forty times, so it is refused as too long after
        // translation.
        QTest::newRow("Right growing the text")
            << QStringLiteral("select ") + QStringLiteral("Right(a, ").repeated(40) + u'1' + QString(40, u')')
            << "too long after translation";
        // 2 << 20 is 2,097,152 characters inside the quotes.
        QTest::newRow("two megabytes")
            << QStringLiteral("select '") + QString(2 << 20, u'x') + u'\'' << "too long";

        // The fixed seed gives the same bytes on every run, so a failing row can be repeated.
        QRandomGenerator random(20240131);
        QByteArray bytes(4096, Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random.bounded(256));
        // As Latin-1, every byte becomes one character. The UTF-8 decoding of the same bytes
        // replaces invalid sequences. Either text must be refused with some message.
        QTest::newRow("binary garbage as Latin-1") << QString::fromLatin1(bytes) << "";
        QTest::newRow("binary garbage as UTF-8") << QString::fromUtf8(bytes) << "";
        // 2048 random UTF-16 units, which may include control characters and lone surrogates.
        QString units(2048, Qt::Uninitialized);
        for (QChar& c : units)
            c = QChar(char16_t(random.bounded(65536)));
        QTest::newRow("random UTF-16 units") << units << "";
    }

    void rejects() {
        QFETCH(QString, jet);
        QFETCH(QString, message);
        try {
            const QString sql = translateJetSql(jet);
            // An accepted text fails the row, showing the first 200 characters of its translation.
            QFAIL(qPrintable(QStringLiteral("accepted, translated to: ") + sql.left(200)));
        } catch (const EngineError& e) {
            QVERIFY(!e.message().isEmpty());
            if (!message.isEmpty())
                QVERIFY2(e.message().contains(message, Qt::CaseInsensitive), qPrintable(e.message()));
        }
    }

    // ---- limits given by the caller ----------------------------------------------------------------------

    void limits_data() {
        // "select 1" is 8 characters: a maxLength of 8 accepts it and 7 refuses it, so the limit
        // is inclusive.
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<int>("maxDepth");
        QTest::addColumn<QString>("jet");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("length at the limit") << 8 << 200 << "select 1" << true;
        QTest::newRow("length beyond the limit") << 7 << 200 << "select 1" << false;
        // "(((1)))" is three levels deep and is accepted at maxDepth 3; a fourth level is refused.
        QTest::newRow("depth at the limit") << 1000 << 3 << "select (((1)))" << true;
        QTest::newRow("depth beyond the limit") << 1000 << 3 << "select ((((1))))" << false;
        // Four nested Left calls exceed a depth of 3 the same way parentheses do.
        QTest::newRow("calls count as depth")
            << 1000 << 3 << "select Left(Left(Left(Left(a, 1), 1), 1), 1)" << false;
    }

    void limits() {
        QFETCH(int, maxLength);
        QFETCH(int, maxDepth);
        QFETCH(QString, jet);
        QFETCH(bool, accepted);
        // Only the two fields are set; the others keep their defaults.
        JetTranslatorLimits limits;
        limits.maxLength = maxLength;
        limits.maxDepth = maxDepth;
        bool threw = false;
        try {
            translateJetSql(jet, limits);
        } catch (const EngineError&) {
            threw = true;
        }
        // The row passes when translation threw exactly for the rows not marked accepted.
        QCOMPARE(!threw, accepted);
    }

    // ---- the cache ---------------------------------------------------------------------------------------

    void cacheGivesTheSameTranslation() {
        // The statement touches TOP, IIf, IsNull and '+'. The cached result must equal the direct
        // one on the first call and on the second.
        const QString jet = QStringLiteral("select top 1 iif(isnull(a), 'x', a + b) from t");
        const QString direct = translateJetSql(jet);
        QCOMPARE(translateJetSqlCached(jet), direct);
        QCOMPARE(translateJetSqlCached(jet), direct); // second time from the cache
    }

    void cacheDoesNotKeepErrors() {
        const QString jet = QStringLiteral("select 'unterminated");
        // A refused text is not stored: the second call must throw again rather than return
        // anything.
        QVERIFY_THROWS_EXCEPTION(EngineError, translateJetSqlCached(jet));
        QVERIFY_THROWS_EXCEPTION(EngineError, translateJetSqlCached(jet));
    }

    // Several threads translate more distinct texts than the cache holds, so that entries are dropped
    // while others read; every answer must still belong to its own text.
    void cacheUnderConcurrentUse() {
        constexpr int threads = 4;
        constexpr int statements = 3000;
        // Atomic because all four threads may increment it at once.
        std::atomic<int> wrong{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < threads; ++w) {
            workers.emplace_back([w, &wrong] {
                for (int round = 0; round < 2; ++round) {
                    for (int i = 0; i < statements; ++i) {
                        // 7 shares no factor with 3000, so i * 7 runs through every value from 0
                        // to 2999 once, and w * 13 shifts each thread's start. All threads thus
                        // ask for all 3000 texts, in different orders, in each of the two rounds.
                        // For w = 1 and i = 0, n is 13.
                        const int n = (i * 7 + w * 13) % statements;
                        const QString jet = QStringLiteral("select top %1 a + 'x' from t").arg(n);
                        // The expected text is built from n alone, not from the translator, so an
                        // answer cached for another text cannot match it.
                        const QString expected =
                            QStringLiteral("select nv_add(a, 'x') from t limit %1").arg(n);
                        if (translateJetSqlCached(jet) != expected)
                            ++wrong;
                    }
                }
            });
        }
        for (std::thread& t : workers)
            t.join();
        QCOMPARE(wrong.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestJetTranslator)
#include "tst_jettranslator.moc"
