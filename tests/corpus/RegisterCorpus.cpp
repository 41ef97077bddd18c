// The SQL texts of the session, the archive register, lending and return, category and department
// maintenance, the Excel import and the statistics window, with the fixture's values in their
// placeholders. Chinese texts sort by code point (信 before 档 before 科), ASCII letters without regard
// to case.

#include "SqlCase.h"
#include "TemplateSeeds.h"
#include "schema/TemplateData.h"

namespace nv::corpus {

namespace {

// N is the text cellText gives an invalid value, "<null>". Expected rows put it wherever the
// fixture leaves a column null, such as the ParentName of a top-level category or the group of
// items with no department.
const QString N = nullText();

// Statements of the login box and the account choice. The cases pin down three rules of the
// engine. User codes compare without regard to case, so 'sys' finds the admin. Table names do too,
// so 'appuser' still gives 3 rows. A quote inside a literal must be doubled: 'o'brien' ends the
// literal after o and must be refused, while 'o''brien' runs and simply finds no user.
QVector<SqlCase> sessionCases() {
    // The admin's code, name and group come from TemplateAdmin rather than literals, so the 'SYS'
    // and 'sys' lookups expect whatever code that gives.
    const QString admin = TemplateAdmin::userCode();
    // Only the account-set list runs on Target::System; every other case keeps the default Archive
    // target. width(4) checks the whole column count, while expect compares just two of those
    // columns.
    return {
        SqlCase::query("account sets", "select * from Act_NVSys")
            .on(Target::System)
            .width(4)
            .expect({"AccountNo", "AccountName"}, {{"001", "总部"}, {"002", "分部"}}, RowOrder::Any),
        SqlCase::query("login user lookup", "select * from AppUser where uCode = 'SYS'")
            .expect({"ID", "uCode", "uName", "gName"},
                    {{"1", admin, TemplateAdmin::userName(), TemplateAdmin::groupName()}}),
        SqlCase::query("login user lookup in lower case", "select * from AppUser where uCode = 'sys'")
            .value("uCode", admin),
        SqlCase::query("login user lookup of a restricted user", "select * from AppUser where uCode = 'wang'")
            .expect({"ID", "uName", "gName"}, {{"2", "王五", "档案组"}}),
        SqlCase::query("login with an unknown user code", "select * from AppUser where uCode = 'nobody'")
            .count(0),
        SqlCase::failure("login user code holding a quote", "select * from AppUser where uCode = 'o'brien'"),
        SqlCase::query("login user code with its quote doubled",
                       "select * from AppUser where uCode = 'o''brien'")
            .count(0),
        SqlCase::query("user list of the login box", "select * from AppUser")
            .expect({"uCode"}, {{admin}, {"wang"}, {"Li"}}, RowOrder::Any),
        SqlCase::query("user list by its lower-case table name", "select * from appuser").count(3),
        SqlCase::write("password change", "update AppUser set uPassword = 'abc'where uCode = 'wang'", 1)
            .then("select uPassword from AppUser where uCode = 'wang'", "abc"),
    };
}

// Queries of the main window. The sorted register shows both orders the header describes. By
// ItemType, "O'Neil档案" comes first because an ASCII letter precedes any ideograph, then 合同, 文书 and
// 科技 by code point. Within 文书档案 the numbers A001, A002 and a004 sort without regard to case, so
// a004 falls after A002 and before B002 in the order-by-number case.
QVector<SqlCase> mainWindowCases() {
    // The tree query joins the table to itself with a LEFT JOIN, so categories without a parent
    // stay in with a null ParentName. width(7) is ParentName plus every column of B, so
    // Pub_ItemType is expected to have six. Rows may come in any order because there is no ORDER
    // BY.
    return {
        SqlCase::query("rights of the user's group",
                       "select * from Sys_GroupFuncRight where UserGroupNo = '档案组'")
            .expect({"ObjectName"}, {{"mnuItem_New"}, {"mnuItem_Jc"}}, RowOrder::Any),
        SqlCase::query("rights of a group without rights",
                       "select * from Sys_GroupFuncRight where UserGroupNo = '查询组'")
            .count(0),
        SqlCase::query("category tree with parent names",
                       "SELECT A.TypeName AS ParentName, B.*\r\n"
                       "FROM Pub_ItemType AS B LEFT JOIN Pub_ItemType AS A ON B.ParentCode=A.ItemType")
            .width(7)
            .expect({"ItemType", "TypeName", "ParentName"},
                    {{"1", "文书档案", N},
                     {"2", "合同档案", "文书档案"},
                     {"3", "科技档案", N},
                     {"4", "O'Neil档案", "科技档案"}},
                    RowOrder::Any),
        SqlCase::query("register sorted by category and number",
                       "select * from zc_Item order by ItemType,ItemNO")
            .width(47)
            .expect({"ItemType", "ItemNO"}, {{"O'Neil档案", "C001"},
                                             {"合同档案", "A003"},
                                             {"文书档案", "A001"},
                                             {"文书档案", "A002"},
                                             {"文书档案", "a004"},
                                             {"科技档案", "B002"}}),
        SqlCase::query("register of all categories by number", "select * from zc_Item   order by ItemNO")
            .expect({"ItemNO"}, {{"A001"}, {"A002"}, {"A003"}, {"a004"}, {"B002"}, {"C001"}}),
        SqlCase::query("register of one category as the grid shows it",
                       "select * from zc_Item   Where ItemType= '文书档案' order by ItemNO")
            .expect({"ItemType", "ItemNO", "ItemName", "DjDate", "GG", "Config", "BZ"},
                    {{"文书档案", "A001", "年度工作报告", "2026-01-31 10:00:00", "公开", "柜2", N},
                     {"文书档案", "A002", "会议记录档案", "2025-12-15 00:00:00", "公开", "柜2", N},
                     {"文书档案", "a004", "档案目录", N, "公开", N, N}}),
        SqlCase::query("register of a category whose name holds a quote",
                       "select * from zc_Item   Where ItemType= 'O''Neil档案' order by ItemNO")
            .expect({"ItemNO", "ItemName"}, {{"C001", "外文档案"}}),
        SqlCase::query("register of a category without items",
                       "select * from zc_Item   Where ItemType= '会计档案' order by ItemNO")
            .count(0),
        SqlCase::query("register for printing", "select * from zc_item").width(47).count(6),
        SqlCase::query("category names for the editor", "select TypeName from Pub_ItemType order by TypeName")
            .expect({"TypeName"}, {{"O'Neil档案"}, {"合同档案"}, {"文书档案"}, {"科技档案"}}),
        SqlCase::write("register item renamed",
                       "update zc_item set ItemName = '年度工作总结' where ItemNO = 'A001'", 1)
            .then("select ItemName from zc_Item where ItemNO = 'A001'", "年度工作总结"),
        // The server refuses an UPDATE without SET before it runs; the engine must refuse it too, with or
        // without a leading blank (which the server's rule lets through).
        SqlCase::failure("update without set", "UPDATE zc_item"),
        SqlCase::failure("update without set after a blank", " UPDATE zc_item"),
        // The report providers' designed text is only a beginning that clients always replace.
        SqlCase::failure("report provider placeholder", "select * from "),
    };
}

// Lending and the other item forms. The "where 1=2" texts return no rows and serve only for the
// column layout, which width() checks. The two such texts differ by a trailing blank and carry
// distinct names, because addRows stops the run on a repeated name while repeated SQL is allowed.
QVector<SqlCase> lendingCases() {
    // Without ORDER BY the two open loans may come in either order, hence RowOrder::Any.
    return {
        SqlCase::query("open loans", "select * from zc_jc")
            .width(16)
            .expect({"BillNo", "BillDate", "bh", "jcr", "jyr", "nhrq"},
                    {{"1", "2026-02-02 00:00:00", "A003", "张三", "李四", "2026-02-10 00:00:00"},
                     {"2", "2026-02-03 00:00:00", "B002", "王五", "赵六", "2026-02-20 00:00:00"}},
                    RowOrder::Any),
        SqlCase::query("return records opened for appending", "select * from zc_gh where 1=2 ")
            .width(19)
            .count(0),
        SqlCase::query("return records of the provider", "select * from zc_gh where 1=2").width(19).count(0),
        SqlCase::query("item moves", "select * from zc_zy").width(17).count(0),
        SqlCase::query("item changes", "select * from zc_bg ").width(9).count(0),
        SqlCase::query("item clearances", "select * from zc_ql").width(14).count(0),
        SqlCase::query("item repairs", "select * from zc_wx").width(15).count(0),
        SqlCase::query("second value-list table", "select * from zc_ItemType").width(5),
    };
}

// Code checks of the category and department editors, and the parent-name trees. The code is
// compared as a bare number after two blanks: a used code must return its row ("2", "3") and an
// unused one (9) none. Department 1 is expected to carry TemplateAdmin's department name, with no
// parent.
QVector<SqlCase> treeMaintenanceCases() {
    // The code-list tree hangs 101 and 102 under 1 and 201 under 2, and width(9) is ParentName
    // plus the columns of Pub_Project.
    return {
        SqlCase::query("category code already used",
                       "select ItemType from pub_ItemType where 1=1 and ItemType =  2 ")
            .value("ItemType", "2"),
        SqlCase::query("category code not yet used",
                       "select ItemType from pub_ItemType where 1=1 and ItemType =  9 ")
            .count(0),
        SqlCase::query("department code already used", "select ID from BM where 1=1 and ID =  3 ")
            .value("ID", "3"),
        SqlCase::query(
            "departments with parent names",
            "SELECT A.MC  AS ParentName, B.*\r\nFROM  BM AS B LEFT JOIN  BM AS A ON B.ParentCode=A.ID")
            .width(7)
            .expect({"ID", "MC", "ParentName"},
                    {{"1", TemplateAdmin::departmentName(), N},
                     {"2", "档案室", TemplateAdmin::departmentName()},
                     {"3", "信息科", "档案室"},
                     {"4", "财务部", N}},
                    RowOrder::Any),
        SqlCase::query("code-list tree with parent names",
                       "SELECT A.TypeName AS ParentName, B.*\r\n"
                       "FROM Pub_Project AS B LEFT JOIN Pub_Project AS A ON B.ParentCode=A.ItemType")
            .width(9)
            .expect({"ItemType", "TypeName", "ParentName"},
                    {{"1", "民族", N},
                     {"101", "汉族", "民族"},
                     {"102", "回族", "民族"},
                     {"2", "学历", N},
                     {"201", "大学本科", "学历"}},
                    RowOrder::Any),
    };
}

// The Excel import. The expected column map is built from the template's own ExportCompTable seed,
// filtered and ordered as the SQL asks, so the case follows the template instead of a copied list.
QVector<SqlCase> importCases() {
    // templateSeed merges the seed sets of every table whose name matches without regard to case.
    // When the template has none, the map is empty and the map cases built from it expect zero
    // rows.
    const SeedRows map = templateSeed("ExportCompTable");
    QVector<QStringList> archiveMap;
    // Mirrors "where Type = 'zc_Item' and NVSystem ='zc' order by OrderIndex". seedRowsOrderedBy
    // compares two integers numerically and anything else as text, and its stable sort keeps seed
    // order for equal indexes. Each kept row contributes Code, Name and DataType as text.
    for (const QVariantList& row : seedRowsOrderedBy(map, "OrderIndex"))
        if (seedValue(map, row, "Type").toString() == "zc_Item" &&
            seedValue(map, row, "NVSystem").toString() == "zc")
            archiveMap.append({seedValue(map, row, "Code").toString(), seedValue(map, row, "Name").toString(),
                               seedValue(map, row, "DataType").toString()});
    // Fifty-one characters for the GG column; the case expects the insert to be refused, so GG
    // must hold fewer.
    const QString tooLong(51, QLatin1Char('x'));
    // Every case runs on its own fresh copy of the fixture, so clearing all six register rows does
    // not empty the table for the inserts after it. The slash-date insert expects a count of 2:
    // one fixture row already matches that date, and the new row, written with slashes and without
    // leading zeros, must be stored as the same date.
    return {
        SqlCase::query(
            "import column map",
            "select Code,Name,DataType from ExportCompTable where Type = 'zc_Item' and NVSystem ='zc' "
            "order by OrderIndex")
            .expect({"Code", "Name", "DataType"}, archiveMap),
        // The first mapped column is the key of the import: the archive number.
        SqlCase::query("key of the import column map",
                       "select top 1 Code from ExportCompTable where Type = 'zc_Item' and NVSystem ='zc' "
                       "order by OrderIndex")
            .value("Code", "ItemNO"),
        SqlCase::query("import column map without a type",
                       "select Code,Name,DataType from ExportCompTable order by OrderIndex")
            .width(3)
            .count(int(map.rows.size())),
        SqlCase::write("import clears the register", "Delete  from zc_Item", 6)
            .then("select count(*) from zc_Item", "0"),
        SqlCase::write("import inserts one row",
                       " Insert Into zc_Item(ItemNO,ItemName,ItemType,DjDate,GG,Config,BZ)  "
                       "Values('D001','O''Brien档案','文书档案','2026-01-31','公开','柜5','')",
                       1)
            .then("select ItemName from zc_Item where ItemNO = 'D001' and DjDate = #2026-01-31#",
                  "O'Brien档案"),
        SqlCase::write("import of a date written with slashes",
                       " Insert Into zc_Item(ItemNO,ItemName,DjDate)  Values('D002','档案','2026/1/31')", 1)
            .then("select count(*) from zc_Item where DjDate = #2026-01-31#", "2"),
        SqlCase::failure("import of an empty number", " Insert Into zc_Item(ItemNO,Qty)  Values('D003',)"),
        SqlCase::failure("import of a text longer than its column",
                         " Insert Into zc_Item(ItemNO,GG)  Values('D004','" + tooLong + "')"),
    };
}

/// The statistics query: "select " + column + " as " + label + ",count(*) as 人数 from  zc_Item group by " +
/// column.
SqlCase statistics(const QString& name, const QString& column, const QString& label,
                   const QVector<QStringList>& groups) {
    // The column arrives padded with blanks and the literals add their own. So " Depart " gives
    // "select  Depart  as 使用部门,count(*) as 人数 from  zc_Item group by  Depart ", with doubled
    // blanks the engine must accept.
    const QString sql =
        "select " + column + " as " + label + ",count(*) as 人数 from " + " zc_Item " + "group by " + column;
    // There are two result columns, the group and its count. GROUP BY without ORDER BY gives no
    // order, so rows compare in any order. Rows with a null column form one group, shown as N.
    return SqlCase::query(name, sql).width(2).expect({label, "人数"}, groups, RowOrder::Any);
}

// Each group list accounts for all six register rows. For example, departments give 2 + 1 + 1 + 2
// nulls and categories 1 + 1 + 3 + 1, matching the six rows the delete in importCases removes.
QVector<SqlCase> statisticsCases() {
    return {
        statistics("items counted by department", " Depart ", "使用部门",
                   {{"档案室", "2"}, {"信息科", "1"}, {"财务部", "1"}, {N, "2"}}),
        statistics("items counted by category", " ItemType ", "资产分类",
                   {{"O'Neil档案", "1"}, {"合同档案", "1"}, {"文书档案", "3"}, {"科技档案", "1"}}),
        statistics("items counted by way of acquisition", " IncType ", "增加方式",
                   {{"购入", "1"}, {"自建", "1"}, {N, "4"}}),
        statistics("items counted by state of use", " Use ", "使用情况",
                   {{"在用", "3"}, {"借出", "1"}, {N, "2"}}),
        statistics("items counted by storage place", " Area ", "存放地点",
                   {{"一楼", "1"}, {"二楼", "1"}, {N, "4"}}),
        statistics("items counted by keeper", " BgEmpoyee ", "保管人员",
                   {{"张三", "1"}, {"李四", "1"}, {N, "4"}}),
    };
}

} // namespace

// Concatenates the groups in window order. statements_data adds adminCorpus after them and addRows
// refuses a repeated name, so case names must be unique across both corpora.
QVector<SqlCase> registerCorpus() {
    return sessionCases() + mainWindowCases() + lendingCases() + treeMaintenanceCases() + importCases() +
           statisticsCases();
}

} // namespace nv::corpus
