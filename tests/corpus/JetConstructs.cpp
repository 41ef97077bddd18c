// The Jet constructs that clients write, each with the value it must give through the engine on the
// fixture (not the text the translator makes of it).

#include "SqlCase.h"

#include <QDate>

namespace nv::corpus {

namespace {

// The expected text for a result that is SQL null, used where a case must give null and not a
// value.
const QString N = nullText();

/// A register item as a one-row source for expressions.
QString onItem(const QString& itemNo) {
    // Appended to a select list to supply its FROM clause. The fixture's item numbers are
    // distinct, so each call yields one row: "select 1 + 2" + onItem("A001") gives a single row
    // holding 3.
    return " from zc_Item where ItemNO = '" + itemNo + "'";
}

// Cases for TOP n alone, under ORDER BY, inside an IN sub-select and inside union members.
QVector<SqlCase> topCases() {
    // Item numbers sort without regard to case as A001, A002, A003, a004, B002, C001, so top 2
    // gives A001 and A002. The latest DjDate is B002's 2026-02-01. In the first union case, the
    // unordered top 2 of the three 文书档案 items joins B002 from 王五's loan. That leaves only the
    // count, 3, fixed. The second case joins B002 and A003 in no set order.
    return {
        SqlCase::query("top with order by", "select top 2 ItemNO from zc_Item order by ItemNO")
            .expect({"ItemNO"}, {{"A001"}, {"A002"}}),
        SqlCase::query("top with descending order", "select top 1 ItemNO from zc_Item order by DjDate desc")
            .expect({"ItemNO"}, {{"B002"}}),
        SqlCase::query(
            "top inside an in sub-select",
            "select ItemName from zc_Item where ItemNO in (select top 1 ItemNO from zc_Item order by DjDate "
            "desc)")
            .expect({"ItemName"}, {{"软件设计档案"}}),
        SqlCase::query(
            "top in a union member",
            "select top 2 ItemNO from zc_Item where ItemType = '文书档案' union select top 1 bh from zc_jc "
            "where jcr = '王五'")
            .count(3),
        SqlCase::query(
            "top in both union members",
            "select top 1 ItemNO from zc_Item where ItemType = '科技档案' union select top 1 bh from zc_jc "
            "where jcr = '张三'")
            .expect({"#0"}, {{"A003"}, {"B002"}}, RowOrder::Any),
    };
}

// Cases for iif, isnull and switch.
QVector<SqlCase> conditionalCases() {
    // A001 has Qty 5 and A002 has Qty 1. a004's null Qty makes the condition null, which iif takes
    // as false, so it gives 'few'. Use is 在用 for A001, A002 and A003, so the sum is 3. Depart is
    // null for A002 and a004, which gives 2 rows, and set for the other 4. JSFF is 1, 2 and 3 for
    // E001, E002 and E003. The value 3 matches no pair, so switch gives null.
    return {
        SqlCase::query("iif with a true condition", "select iif(Qty > 1, 'many', 'few')" + onItem("A001"))
            .value("#0", "many"),
        SqlCase::query("iif with a false condition", "select iif(Qty > 1, 'many', 'few')" + onItem("A002"))
            .value("#0", "few"),
        SqlCase::query("iif with a null condition", "select iif(Qty > 1, 'many', 'few')" + onItem("a004"))
            .value("#0", "few"),
        SqlCase::query("iif inside an aggregate", "select sum(iif(Use = '在用', 1, 0)) from zc_Item")
            .value("#0", "3"),
        SqlCase::query("isnull of a null column", "select iif(isnull(BZ), 'empty', 'set')" + onItem("A001"))
            .value("#0", "empty"),
        SqlCase::query("isnull of a set column", "select iif(isnull(BZ), 'empty', 'set')" + onItem("A003"))
            .value("#0", "set"),
        SqlCase::query("isnull as a condition", "select count(*) from zc_Item where isnull(Depart)")
            .value("#0", "2"),
        SqlCase::query("isnull negated", "select count(*) from zc_Item where not isnull(Depart)")
            .value("#0", "4"),
        SqlCase::query("switch with a match",
                       "select switch(JSFF=1, '月薪', JSFF=2, '计件') from YG where BH = 'E002'")
            .value("#0", "计件"),
        SqlCase::query("switch with its first pair matching",
                       "select switch(JSFF=1, '月薪', JSFF=2, '计件') from YG where BH = 'E001'")
            .value("#0", "月薪"),
        SqlCase::query("switch without a match",
                       "select switch(JSFF=1, '月薪', JSFF=2, '计件') from YG where BH = 'E003'")
            .value("#0", N),
    };
}

// Cases where + adds or joins depending on its operands, and & always joins.
QVector<SqlCase> concatenationCases() {
    // A001's Qty 5 plus Price 100 gives 105, while '1' + '2' stays text and gives '12'. A null
    // operand makes + give null, but & reads null as empty, so A001's null BZ & '附注' gives '附注'. &
    // with Qty 5 turns the number into text, giving 'A0015'. Only A001 matches '文书档案A001'.
    return {
        SqlCase::query("plus joins two texts", "select 'ab' + 'cd'" + onItem("A001")).value("#0", "abcd"),
        SqlCase::query("plus adds two numbers", "select 1 + 2" + onItem("A001")).value("#0", "3"),
        SqlCase::query("plus adds two number columns", "select Qty + Price" + onItem("A001"))
            .value("#0", "105"),
        SqlCase::query("plus joins text columns and literals",
                       "select ItemNO + '-' + ItemName" + onItem("A001"))
            .value("#0", "A001-年度工作报告"),
        SqlCase::query("plus with null gives null", "select BZ + '附注'" + onItem("A001")).value("#0", N),
        SqlCase::query("plus joins texts holding digits", "select '1' + '2'" + onItem("A001"))
            .value("#0", "12"),
        SqlCase::query("plus in a condition",
                       "select count(*) from zc_Item where ItemType + ItemNO = '文书档案A001'")
            .value("#0", "1"),
        SqlCase::query("ampersand joins texts", "select ItemNO & '/' & ItemName" + onItem("A001"))
            .value("#0", "A001/年度工作报告"),
        SqlCase::query("ampersand joins a number", "select ItemNO & Qty" + onItem("A001"))
            .value("#0", "A0015"),
        SqlCase::query("ampersand treats null as empty", "select BZ & '附注'" + onItem("A001"))
            .value("#0", "附注"),
    };
}

// Yes/no columns compared with True and False, used alone as conditions, read back and written.
QVector<SqlCase> booleanCases() {
    // Of the four employees, only E002 has LZ set and only E001 has YWYBZ set, which gives the
    // counts 1, 3 and 1. LZ reads back as 'true'. The write also sets LZ for E001, so two rows
    // match afterwards.
    return {
        SqlCase::query("true compared with a yes/no column", "select count(*) from YG where LZ = True")
            .value("#0", "1"),
        SqlCase::query("false compared with a yes/no column", "select count(*) from YG where LZ = False")
            .value("#0", "3"),
        SqlCase::query("true in lower case", "select count(*) from YG where YWYBZ = true").value("#0", "1"),
        SqlCase::query("yes/no column alone as a condition", "select count(*) from YG where LZ")
            .value("#0", "1"),
        SqlCase::query("true inside iif", "select iif(LZ = True, '离职', '在职') from YG where BH = 'E002'")
            .value("#0", "离职"),
        SqlCase::query("yes/no column read back", "select LZ from YG where BH = 'E002'").value("LZ", "true"),
        SqlCase::write("true written into a yes/no column", "update YG set LZ = True where BH = 'E001'", 1)
            .then("select count(*) from YG where LZ = True", "2"),
    };
}

// Date literals in ISO and month/day/year form, Date(), Now() and the date-part functions.
QVector<SqlCase> dateCases() {
    // A003 is dated 2026-01-31 at midnight and A001 at 10:00 that day, so equality with
    // #2026-01-31# matches A003 only. The <= case adds A002 (2025-12-15) and C001 (2026-01-01),
    // and > leaves A001 and B002. a004's null date falls in neither. January holds C001, A003 and
    // A001, giving 3. The Now() and Date() cases count the five dated items and expect the
    // fixture's dates to lie before the day the corpus runs, so each inserted row is the only one
    // dated today.
    return {
        SqlCase::query("date literal equals midnight",
                       "select ItemNO from zc_Item where DjDate = #2026-01-31#")
            .expect({"ItemNO"}, {{"A003"}}),
        SqlCase::query("date literal in month/day/year",
                       "select ItemNO from zc_Item where DjDate = #1/31/2026#")
            .expect({"ItemNO"}, {{"A003"}}),
        SqlCase::query("on or before a date literal",
                       "select ItemNO from zc_Item where DjDate <= #2026-01-31# order by ItemNO")
            .expect({"ItemNO"}, {{"A002"}, {"A003"}, {"C001"}}),
        SqlCase::query("after a date literal",
                       "select ItemNO from zc_Item where DjDate > #2026-01-31# order by ItemNO")
            .expect({"ItemNO"}, {{"A001"}, {"B002"}}),
        SqlCase::query("date-time literal", "select ItemNO from zc_Item where DjDate = #2026-01-31 10:00:00#")
            .expect({"ItemNO"}, {{"A001"}}),
        SqlCase::query("month of dates between literals",
                       "select count(*) from zc_Item where DjDate >= #1/1/2026# and DjDate < #2/1/2026#")
            .value("#0", "3"),
        SqlCase::query(
            "between two date literals",
            "select ItemNO from zc_Item where DjDate between #2026-01-31# and #2026-01-31 23:59:59# "
            "order by ItemNO")
            .expect({"ItemNO"}, {{"A001"}, {"A003"}}),
        SqlCase::query("date literal on a date column", "select XM from YG where CSRQ = #5/1/1990#")
            .value("XM", "张三"),
        SqlCase::write("date literal written",
                       "insert into zc_Item(ItemNO, DjDate) values ('N1', #2026-01-31#)", 1)
            .then("select count(*) from zc_Item where DjDate = #2026-01-31#", "2"),
        SqlCase::write("date literal stored as midnight",
                       "insert into zc_Item(ItemNO, DjDate) values ('N1', #1/31/2026#)", 1)
            .then("select DjDate from zc_Item where ItemNO = 'N1'", "2026-01-31 00:00:00"),
        SqlCase::query("current date", "select Date()" + onItem("A001")).value("#0", todayText()),
        SqlCase::query("current date and time",
                       "select Year(Now()), Month(Now()), Day(Now())" + onItem("A001"))
            .expect({"#0", "#1", "#2"}, {{thisYearText(), thisMonthText(), thisDayText()}}),
        SqlCase::query("dates before now", "select count(*) from zc_Item where DjDate < Now()")
            .value("#0", "5"),
        SqlCase::query("dates up to today", "select count(*) from zc_Item where DjDate <= Date()")
            .value("#0", "5"),
        SqlCase::write("current date written into a date column",
                       "insert into AppLog(uName, RQ) values ('测试', Date())", 1)
            .then("select count(*) from AppLog where RQ = Date()", "1"),
        SqlCase::write("current time written into a date-time column",
                       "insert into zc_Item(ItemNO, DjDate) values ('N2', Now())", 1)
            .then("select count(*) from zc_Item where DjDate >= Date()", "1"),
        SqlCase::query("year, month and day of a date-time",
                       "select Year(DjDate), Month(DjDate), Day(DjDate)" + onItem("A001"))
            .expect({"#0", "#1", "#2"}, {{"2026", "1", "31"}}),
        SqlCase::query("month of a date column", "select Month(CSRQ) from YG where BH = 'E001'")
            .value("#0", "5"),
    };
}

// Nz, Left, Right, Mid, Len, Trim, UCase and LCase, with the last case written in lower case.
QVector<SqlCase> functionCases() {
    // Positions count characters, not bytes. In A001's name 年度工作报告, Left 2 gives 年度, Right 2 gives
    // 报告, Mid from 3 for 2 gives 工作 and Len gives 6. Nz replaces null with its default: A001's
    // null BZ gives 无 and a004's null Qty gives 0, while A003's set BZ passes through. Trim drops
    // the outer blanks but keeps the inner one.
    return {
        SqlCase::query("Nz of a null text", "select Nz(BZ, '无')" + onItem("A001")).value("#0", "无"),
        SqlCase::query("Nz of a set text", "select Nz(BZ, '无')" + onItem("A003")).value("#0", "合同原件"),
        SqlCase::query("Nz of a null number", "select Nz(Qty, 0)" + onItem("a004")).value("#0", "0"),
        SqlCase::query("Left", "select Left(ItemNO, 1), Left(ItemName, 2)" + onItem("A001"))
            .expect({"#0", "#1"}, {{"A", "年度"}}),
        SqlCase::query("Right", "select Right(ItemNO, 3), Right(ItemName, 2)" + onItem("A001"))
            .expect({"#0", "#1"}, {{"001", "报告"}}),
        SqlCase::query("Mid with a length", "select Mid(ItemName, 3, 2)" + onItem("A001"))
            .value("#0", "工作"),
        SqlCase::query("Mid to the end", "select Mid(ItemName, 3)" + onItem("A001")).value("#0", "工作报告"),
        SqlCase::query("Len counts characters", "select Len(ItemName), Len(ItemNO)" + onItem("A001"))
            .expect({"#0", "#1"}, {{"6", "4"}}),
        SqlCase::query("Trim", "select Trim('  档案 说明  ')" + onItem("A001")).value("#0", "档案 说明"),
        SqlCase::query("UCase", "select UCase(ItemNO)" + onItem("a004")).value("#0", "A004"),
        SqlCase::query("LCase", "select LCase(ItemNO)" + onItem("A001")).value("#0", "a001"),
        SqlCase::query("functions written in lower case",
                       "select ucase(itemno), len(itemno) from zc_item where itemno = "
                       "'a004'")
            .expect({"#0", "#1"}, {{"A004", "4"}}),
    };
}

// Bracketed names, Chinese aliases and patterns, doubled quotes, and text that compares without
// regard to case.
QVector<SqlCase> nameAndCaseCases() {
    // Archive Notes holds abc, ABC, Abd and 档案 说明. So abc and ABC form one group of 2, distinct
    // gives 3 values, the union of rows 1 and 2 gives one row, and 'Abd' matches row 3 alone.
    // 'sys' finds the stored 'SYS', which is not one of the fixture's own users. a004 sorts
    // between A003 and B002, and like 'a00%' matches A001, A002, A003 and a004. Four item names
    // contain 档案, and only 档案目录 starts with it.
    return {
        SqlCase::query("bracketed names",
                       "select [ItemNO], [ItemName] from [zc_Item] where [ItemType] = '科技档案'")
            .expect({"ItemNO", "ItemName"}, {{"B002", "软件设计档案"}}),
        SqlCase::query("bracketed names holding blanks",
                       "select [Note Text] from [Archive Notes] where [Note ID] = 4")
            .value("Note Text", "档案 说明"),
        SqlCase::query("bracketed alias holding a blank", "select count(*) as [档案 数量] from zc_Item")
            .value("档案 数量", "6"),
        SqlCase::query("bracketed names behind a table alias",
                       "select N.[Note ID] from [Archive Notes] as N where N.[Note Text] = 'Abd'")
            .value("#0", "3"),
        SqlCase::query("text equality ignores case", "select uCode from AppUser where uCode = 'sys'")
            .value("uCode", "SYS"),
        SqlCase::query("in list ignores case",
                       "select count(*) from zc_Item where ItemNO in ('a001', 'b002')")
            .value("#0", "2"),
        SqlCase::query("like ignores case", "select count(*) from zc_Item where ItemNO like 'a00%'")
            .value("#0", "4"),
        SqlCase::query("order by ignores case", "select ItemNO from zc_Item order by ItemNO")
            .expect({"ItemNO"}, {{"A001"}, {"A002"}, {"A003"}, {"a004"}, {"B002"}, {"C001"}}),
        SqlCase::query("group by ignores case",
                       "select count(*) from [Archive Notes] group by [Note Text] having count(*) > 1")
            .expect({"#0"}, {{"2"}}),
        SqlCase::query("distinct ignores case",
                       "select count(*) from (select distinct [Note Text] from [Archive Notes])")
            .value("#0", "3"),
        SqlCase::query(
            "union ignores case",
            "select [Note Text] from [Archive Notes] where [Note ID] = 1 union select [Note Text] from "
            "[Archive Notes] where [Note ID] = 2")
            .count(1),
        SqlCase::query("like with a Chinese pattern",
                       "select count(*) from zc_Item where ItemName like '%档案%'")
            .value("#0", "4"),
        SqlCase::query("like with a leading pattern",
                       "select ItemName from zc_Item where ItemName like '档案%'")
            .value("ItemName", "档案目录"),
        SqlCase::query("doubled quote in a literal",
                       "select count(*) from Pub_ItemType where TypeName = 'O''Neil档案'")
            .value("#0", "1"),
    };
}

// DELETE *, Chinese aliases, outer joins, unions, NOT IN and named parameters.
QVector<SqlCase> statementCases() {
    // zc_jc holds the loans of A003 by 张三 and B002 by 王五, and zc_gh holds the return of A001. So
    // the union gives 3 item numbers, union all gives 4 rows, and NOT IN leaves 6 - 2 = 4 items.
    // Categories 1 and 3 have a null ParentCode, so the self join leaves two parents null, and
    // count(A.ItemType) skips them to give 2. Only 张三 has a photo. The QDate parameter matches
    // A003's midnight date, not A001's 10:00.
    return {
        SqlCase::write("delete star with a condition", "delete * from zc_jc where jcr = '王五'", 1)
            .then("select count(*) from zc_jc", "1"),
        SqlCase::write("delete star without a condition", "delete * from zc_gh", 1)
            .then("select count(*) from zc_gh", "0"),
        SqlCase::query("count with a Chinese alias", "select count(*) as 人数 from zc_Item")
            .value("人数", "6"),
        SqlCase::query(
            "groups with Chinese aliases",
            "select ItemType as 类别, count(*) as 数量 from zc_Item group by ItemType having count(*) > 1")
            .expect({"类别", "数量"}, {{"文书档案", "3"}}),
        SqlCase::query(
            "left join with null parents",
            "select B.TypeName, A.TypeName from Pub_ItemType B left join Pub_ItemType A on B.ParentCode = "
            "A.ItemType order by B.ItemType")
            .expect({"#0", "#1"},
                    {{"文书档案", N}, {"合同档案", "文书档案"}, {"科技档案", N}, {"O'Neil档案", "科技档案"}}),
        SqlCase::query("left outer join",
                       "select Y.XM, P.Ext from YG Y left outer join YG_Pict P on P.YGID = Y.ID "
                       "order by Y.BH")
            .expect({"#0", "#1"}, {{"张三", ".jpg"}, {"李四", N}, {"王五", N}, {"赵六", N}}),
        SqlCase::query(
            "parents counted through a left join",
            "select count(A.ItemType) from Pub_ItemType B left join Pub_ItemType A on B.ParentCode = "
            "A.ItemType")
            .value("#0", "2"),
        SqlCase::query("union of two tables", "select bh from zc_jc union select bh from zc_gh")
            .expect({"#0"}, {{"A001"}, {"A003"}, {"B002"}}, RowOrder::Any),
        SqlCase::query("union all keeps duplicates", "select bh from zc_jc union all select bh from zc_jc")
            .count(4),
        SqlCase::query("union with a final order",
                       "select bh from zc_jc union select bh from zc_gh order by bh")
            .expect({"#0"}, {{"A001"}, {"A003"}, {"B002"}}),
        SqlCase::query("not in a sub-select",
                       "select count(*) from zc_Item where ItemNO not in (select bh from zc_jc)")
            .value("#0", "4"),
        SqlCase::query("named parameter", "select ItemName from zc_Item where ItemNO = :no")
            .with({{"no", "A001"}})
            .value("ItemName", "年度工作报告"),
        SqlCase::query("named date parameter", "select ItemNO from zc_Item where DjDate = :day")
            .with({{"day", QDate(2026, 1, 31)}})
            .value("ItemNO", "A003"),
    };
}

} // namespace

// Joins the groups in the order written, so the list starts with the TOP cases and ends with the
// statement cases.
QVector<SqlCase> jetConstructs() {
    return topCases() + conditionalCases() + concatenationCases() + booleanCases() + dateCases() +
           functionCases() + nameAndCaseCases() + statementCases();
}

} // namespace nv::corpus
