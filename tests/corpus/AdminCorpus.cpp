// The SQL texts of the shared helpers (numbering, reference checks, bill counters, code lists), the data
// scope and the value lists, users and groups, function rights, system settings, employees and the
// options window, with the fixture's values in their placeholders.

#include "SqlCase.h"
#include "TemplateSeeds.h"
#include "schema/TemplateData.h"

namespace nv::corpus {

namespace {

// N marks a null cell in the expected rows, for example ParentName of departments 1 and 4, whose
// parent codes match no BM row.
const QString N = nullText();

/// The data-scope pieces of the administrator and of a user restricted to departments 2 and 3.
const QString kAllDepartments = " select id from bm ";
// Names rather than ids, for queries that filter on C.MC in (...).
const QString kAllDepartmentNames = " select mc from bm ";
// The LEFT JOIN keeps top-level departments, giving them a null ParentName instead of dropping
// them.
const QString kDeptQuery = " SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID";
const QString kAllDeptSource = " BM C ";
// The scope ids and the scope names describe the same two departments, 2 and 3, in the two forms
// that the queries filter by.
const QString kScopeIds = "2,3";
const QString kScopeNames = "'档案室','信息科'";
const QString kScopeDeptQuery = kDeptQuery + " where C.ID in (" + kScopeIds + ")";
// Wrapping the restricted query as a derived table named C lets it replace " BM C " in any query
// that joins a source called C; for example, the employee list then reads "from YG Y,( ... ) C
// where Y.BMID = C.ID".
const QString kScopeDeptSource = "(" + kScopeDeptQuery + ") C";

// UNION drops duplicate counts, so the result rows are the distinct counts: department 2 gives 0
// from CK and 1 from both the groups and the staff, so the rows are 0 and 1; department 4 counts 1
// three times, so one row is left; department 9 gives a single 0. The group check compares gMemo
// as quoted text, unlike the two numeric checks.
QString referenceCheckOfDepartment(const QString& id) {
    return " select count(*) from CK where F1 = " + id + " union " +
           " select count(*) from AppUserGroup where gMemo = '" + id + "' union " +
           " select count(*) from YG where bmid = " + id;
}

// The next-number form returns 1 when max(ID) is null on an empty table, and otherwise max + 1, so
// BM's highest ID of 4 gives 5.
QVector<SqlCase> helperCases() {
    // Most query shapes appear twice, once hitting the fixture and once missing it: a referenced
    // and an unreferenced category, a used and an unused group, a known and an unknown code-list
    // title, and an existing and a new month's bill counter.
    return {
        SqlCase::query("next number of a table", "select iif(isnull(max(ID)), 1, max(ID)+1) from BM")
            .value("#0", "5"),
        SqlCase::query("next number from the provider's table",
                       "select iif(isnull(max(ID)), 1, max(ID)+1) from Yg where ID > 0")
            .value("#0", "5"),
        SqlCase::query("next number of an empty table",
                       "select iif(isnull(max(ID)), 1, max(ID)+1) from Inv_ItemList where ID > 0")
            .value("#0", "1"),
        SqlCase::query("category referenced by goods", " select count(*) from hp where hplbid = 3")
            .value("#0", "1"),
        SqlCase::query("category not referenced by goods", " select count(*) from hp where hplbid = 2")
            .value("#0", "0"),
        SqlCase::query("goods class referenced by goods", " select count(*) from HP where hplbid = 3")
            .value("#0", "1"),
        SqlCase::query("department referenced by staff", referenceCheckOfDepartment("2"))
            .expect({"#0"}, {{"0"}, {"1"}}, RowOrder::Any),
        SqlCase::query("department referenced by warehouse, group and staff", referenceCheckOfDepartment("4"))
            .expect({"#0"}, {{"1"}}),
        SqlCase::query("department referenced by nothing", referenceCheckOfDepartment("9"))
            .expect({"#0"}, {{"0"}}),
        SqlCase::query("group referenced by users", " select count(*) from AppUser where gName = '档案组'")
            .value("#0", "2"),
        SqlCase::query("group referenced by no user", " select count(*) from AppUser where gName = '查询组'")
            .value("#0", "0"),
        SqlCase::query("bill counter lookup", "Select MaxNo from MaxBillNo where TableName='Wy_ZHBXzb200903'")
            .value("MaxNo", "2"),
        SqlCase::query("bill counter lookup of a new month",
                       "Select MaxNo from MaxBillNo where TableName='Wy_ZHBXzb200904'")
            .count(0),
        SqlCase::write("bill counter created",
                       "INSERT into MaxBillNo(TableName,MaxNo) VALUES ('Wy_ZHBXzb200904',2)", 1)
            .then("Select MaxNo from MaxBillNo where TableName='Wy_ZHBXzb200904'", "2"),
        SqlCase::write("bill counter advanced",
                       "update MaxBillNo set MaxNo = 3 where TableName = 'Wy_ZHBXzb200903'", 1)
            .then("Select MaxNo from MaxBillNo where TableName='Wy_ZHBXzb200903'", "3"),
        SqlCase::query(
            "code list by title",
            " select TypeName from Pub_Project  where ParentCode = (select ItemType from Pub_Project "
            "where TypeName='民族')")
            .expect({"TypeName"}, {{"汉族"}, {"回族"}}, RowOrder::Any),
        SqlCase::query(
            "code list of an unknown title",
            " select TypeName from Pub_Project  where ParentCode = (select ItemType from Pub_Project "
            "where TypeName='职称')")
            .count(0),
    };
}

QVector<SqlCase> scopeCases() {
    // The prefix stops right after "in (", so each case appends a name list and the closing
    // parenthesis; the restricted names leave only the two staff members of departments 2 and 3.
    const QString staff = " select Y.XM   from YG Y, BM C  where   Y.BMID = C.ID  and C.MC in (";
    return {
        SqlCase::query("department of the user's group",
                       " select top 1 bmid  from AppUserGroup where gName='档案组'")
            .value("bmid", "2"),
        SqlCase::query("department of an unknown group",
                       " select top 1 bmid  from AppUserGroup where gName='无此组'")
            .count(0),
        SqlCase::query("departments for the subtree walk", " select ID, ParentCode,MC  from bm")
            .expect({"ID", "ParentCode", "MC"},
                    {{"1", "0", TemplateAdmin::departmentName()},
                     {"2", "1", "档案室"},
                     {"3", "2", "信息科"},
                     {"4", "0", "财务部"}},
                    RowOrder::Any),
        SqlCase::query("departments in the administrator's scope", kDeptQuery)
            .expect({"ID", "ParentName"},
                    {{"1", N}, {"2", TemplateAdmin::departmentName()}, {"3", "档案室"}, {"4", N}},
                    RowOrder::Any),
        SqlCase::query("departments in a restricted scope", kScopeDeptQuery)
            .expect({"ID", "ParentName"}, {{"2", TemplateAdmin::departmentName()}, {"3", "档案室"}},
                    RowOrder::Any),
        SqlCase::query("department names for the administrator",
                       " select MC from " + kAllDeptSource + " order by MC ")
            .expect({"MC"}, {{"信息科"}, {TemplateAdmin::departmentName()}, {"档案室"}, {"财务部"}}),
        SqlCase::query("department names in a restricted scope",
                       " select MC from " + kScopeDeptSource + " order by MC ")
            .expect({"MC"}, {{"信息科"}, {"档案室"}}),
        SqlCase::query("staff for the administrator", staff + kAllDepartmentNames + ")" + " order by Y.XM ")
            .expect({"XM"}, {{"张三"}, {"李四"}, {"王五"}, {"赵六"}}),
        SqlCase::query("staff in a restricted scope", staff + kScopeNames + ")" + " order by Y.XM ")
            .expect({"XM"}, {{"张三"}, {"李四"}}),
        // A group without a department leaves nothing between the parentheses: the server refuses that.
        SqlCase::failure("department names of an empty scope",
                         " select MC from (" + kDeptQuery + " where C.ID in ()) C order by MC "),
        SqlCase::query("value list of names", " select Name from zc_Project where Pid = 9992 order by Name ")
            .expect({"Name"}, {{"会议记录"}, {"合同"}, {"工作报告"}}),
        SqlCase::query("value list of uses", " select Name from zc_Project where Pid = 9995 order by Name ")
            .expect({"Name"}, {{"借出"}, {"在用"}}),
    };
}

/// HavePopedom's two counts for a group and the editing user's own group.
QString menusBeyond(const QString& group, const QString& own) {
    // The result counts the group's menus that the own group does not hold: the archive group
    // holds 2 menus beyond the query group and none beyond the administrators.
    return "select count(*) from AppGroupMenu where gName = '" + group + "' and " +
           "mName not in (select mName from AppGroupMenu " + "where gName = '" + own + "')";
}

QString actionsBeyond(const QString& group, const QString& own) {
    // A group holds an action when the action's menu is among the group's AppGroupMenu rows and
    // the mName+aName text key is absent from the group's AppGroupAction; the count covers the
    // actions the first group holds and the own group does not.
    return "select count(*) from AppAction where mName in (select mName from AppGroupMenu where gname = '" +
           group + "') " + "and mName+aName not in " + "(select mName+aName from AppGroupAction " +
           "where gname = '" + group + "') " + "and mName+aName not in (select mName+aName from appaction " +
           "where mname in (select mname from appgroupMenu " + "where gname='" + own + "') " +
           "and mName+aName not in " + "(select mName+aName from AppGroupAction " + "where gName='" + own +
           "'))";
}

QVector<SqlCase> userCases() {
    // The display-order expectation is built from the seed sorted by mIndex, so it follows the
    // seed instead of a fixed list.
    const SeedRows menus = templateSeed("AppMenu");
    QVector<QStringList> menuOrder;
    for (const QVariantList& row : seedRowsOrderedBy(menus, "mIndex"))
        menuOrder.append({seedValue(menus, row, "mName").toString()});
    const QString admins = TemplateAdmin::groupName();
    // The usage log sorts by day descending, then user name, then time, so within one day a user's
    // 17:00 row can come before another user's 07:00 row.
    return {
        SqlCase::query("group names for a new user", "select gName from AppUserGroup")
            .expect({"gName"}, {{admins}, {"档案组"}, {"查询组"}}, RowOrder::Any),
        SqlCase::query("highest user number", "select max(ID) from AppUser").value("#0", "3"),
        SqlCase::query("group of the editing user", "select gName from AppUser where ID=2")
            .value("gName", "档案组"),
        SqlCase::query("menus a group holds beyond another group", menusBeyond("档案组", "查询组"))
            .value("#0", "2"),
        SqlCase::query("menus a group holds beyond the administrators", menusBeyond("档案组", admins))
            .value("#0", "0"),
        SqlCase::query("actions a group may use beyond another group", actionsBeyond("档案组", "查询组"))
            .value("#0", "2"),
        SqlCase::query("actions a group may use beyond the administrators", actionsBeyond("档案组", admins))
            .value("#0", "0"),
        SqlCase::query("user groups with department names",
                       "select a.*,b.mc from AppUserGroup a,bm b where a.bmid=b.id")
            .expect(
                {"gName", "bmid", "mc"},
                {{admins, QString::number(TemplateAdmin::departmentId()), TemplateAdmin::departmentName()},
                 {"档案组", "2", "档案室"},
                 {"查询组", "4", "财务部"}},
                RowOrder::Any),
        SqlCase::query("desktop classes", "select * from AppGroupDesktopClass")
            .expect({"gName", "cName"}, {{"档案组", "档案桌面"}}),
        SqlCase::query("menu catalogue", "select * from AppMenu").width(5).count(int(menus.rows.size())),
        SqlCase::query("menu catalogue in display order", "select * from AppMenu order by mIndex")
            .expect({"mName"}, menuOrder),
        SqlCase::query("usage log newest day first", "select * from AppLog order by RQ desc,uName,SJ")
            .expect({"uName", "CZ", "RQ", "SJ"}, {{"张三", "退出", "2026-01-31", "17:00"},
                                                  {"李四", "登录", "2026-01-31", "07:00"},
                                                  {"李四", "退出", "2026-01-31", "18:30"},
                                                  {"张三", "登录", "2026-01-30", "09:00"}}),
        SqlCase::query("dataset settings", "select * from Appselect")
            .width(5)
            .expect({"DATASET", "FIELDNAME", "AUTOUPDATE", "DATASELECT"},
                    {{"Yg", "XM", "true", "select XM from YG"}}),
    };
}

QString functionTreeOf(const QString& group) {
    // The LEFT OUTER JOIN yields every tree node once, with UserGroupNo and FuncItems null where
    // the group has no right; the company is fixed to 'NV', and the group name is spliced into the
    // text.
    return QStringLiteral(
               "select F.FuncNodeNo,F.FuncNodeName,F.PrevNodeNo,F.ObjectType,F.ObjectName,U.UserGroupNo,"
               "U.FuncItems from Sys_FuncTree_erp F left outer join (select * from Sys_GroupFuncRight "
               "where CompanyCode='%1' and UserGroupNo='%2') U on F.FuncNodeNo=U.FuncNodeNo order by "
               "F.FuncNodeNo")
        .arg(QStringLiteral("NV"), group);
}

/// The function tree as the rights window reads it for a group: node, group where granted, granted items.
QVector<QStringList> expectedFunctionTree(const QString& group, const QMap<QString, QString>& grantedItems) {
    // Rows follow FuncNodeNo order to match the query's order by, and a node without a grant gets
    // N in both the group column and the items column.
    const SeedRows tree = templateSeed("Sys_FuncTree_erp");
    QVector<QStringList> rows;
    for (const QVariantList& row : seedRowsOrderedBy(tree, "FuncNodeNo")) {
        const QString node = seedValue(tree, row, "FuncNodeNo").toString();
        if (grantedItems.contains(node))
            rows.append({node, group, grantedItems.value(node)});
        else
            rows.append({node, N, N});
    }
    return rows;
}

QVector<SqlCase> rightsCases() {
    const SeedRows rights = templateSeed("Sys_GroupFuncRight");
    const SeedRows items = templateSeed("Sys_FuncItem");
    QMap<QString, QString> adminItems;
    // Every seeded Sys_GroupFuncRight row counts as an administrators' grant, keyed by its node.
    for (const QVariantList& row : rights.rows)
        adminItems.insert(seedValue(rights, row, "FuncNodeNo").toString(),
                          seedValue(rights, row, "FuncItems").toString());
    // Auditing2 and Auditing3 come from the fixture, and the seed's Bill items are added to them.
    QVector<QStringList> billItems{{"Auditing2"}, {"Auditing3"}};
    for (const QVariantList& row : items.rows)
        if (seedValue(items, row, "ObjectType").toString() == "Bill")
            billItems.append({seedValue(items, row, "FuncItemNo").toString()});
    const QString adminRights = QString::number(rights.rows.size());
    const QString columns[] = {"FuncNodeNo", "UserGroupNo", "FuncItems"};
    // The expected counts only hold if each write starts from the fixture as seeded: clearing the
    // archive group removes its 2 rows and leaves the seed count, while clearing the query group
    // deletes 0 rows and still counts the seed plus those same 2 rows, even though an earlier case
    // inserted one for it.
    return {
        SqlCase::query("function tree with a group's rights", functionTreeOf("档案组"))
            .width(7)
            .expect({columns[0], columns[1], columns[2]},
                    expectedFunctionTree("档案组", {{"0201", ""}, {"0204", "New,Edit"}})),
        SqlCase::query("function tree with the administrators' rights",
                       functionTreeOf(TemplateAdmin::groupName()))
            .expect({columns[0], columns[1], columns[2]},
                    expectedFunctionTree(TemplateAdmin::groupName(), adminItems)),
        SqlCase::query("function items of a kind", "select FuncItemNo,FuncItemName,PrevItemNo,FuncItemDesc "
                                                   "from Sys_FuncItem where ObjectType='Bill'")
            .expect({"FuncItemNo"}, billItems, RowOrder::Any),
        SqlCase::write("rights of a group cleared",
                       "delete from Sys_GroupFuncRight where CompanyCode='NV' and UserGroupNo='档案组'", 2)
            .then("select count(*) from Sys_GroupFuncRight", adminRights),
        SqlCase::write(
            "right written by position",
            "insert into Sys_GroupFuncRight values('NV','查询组','0205','mnuItem_Gh','New,\"Print all\"',"
            "'2026-01-31')",
            1)
            .then("select FuncItems from Sys_GroupFuncRight where UserGroupNo = '查询组'",
                  "New,\"Print all\""),
        SqlCase::write("rights of a group without rights cleared",
                       "delete from Sys_GroupFuncRight where CompanyCode='NV' and UserGroupNo='查询组'", 0)
            .then("select count(*) from Sys_GroupFuncRight", QString::number(rights.rows.size() + 2)),
    };
}

QVector<SqlCase> settingsCases() {
    // Deleting the two IndexNo '04' rows leaves the seed count, and the later insert makes three
    // '04' rows: the fixture's two plus the new one.
    const QString seededItems = QString::number(templateSeed("Sys_FuncItem").rows.size());
    return {
        SqlCase::query("approved bills counted", " select count(*) from Inv_ItemList").value("#0", "0"),
        SqlCase::write("approval levels cleared", "delete from Sys_FuncItem where Indexno like '04%' ", 2)
            .then("select count(*) from Sys_FuncItem", seededItems),
        SqlCase::write("approval level written",
                       "insert into  Sys_FuncItem(ObjectType,IndexNo,FuncItemNo,FuncItemName) "
                       "Values('Bill','043','Auditing4','四审')",
                       1)
            .then("select count(*) from Sys_FuncItem where IndexNo like '04%'", "3"),
        SqlCase::query("company settings", "select * from CompanyInfo").width(30).count(1),
        SqlCase::query("grid column settings", "select * from TableColumns").width(11),
    };
}

QVector<SqlCase> employeeCases() {
    // switch() has no fallback, so a JSFF other than 1 or 2 yields null, which is why E003 expects
    // N; iif turns the two flags into the 是/否 texts.
    const QString select =
        " select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC,  iif(YWYBZ, '是', '否') as aYWYBZ,  "
        "switch(JSFF=1, '月薪', JSFF=2, '计件') as aJSFF,  iif(LZ, '是', '否') as aLZ  from YG Y,";
    // This form already joins BM C, so callers only add "and C.ID In(...)" with either the scope
    // ids or the subquery over all department ids.
    const QString filtered =
        " select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC,  iif(YWYBZ, '是', '否') as aYWYBZ,  "
        "switch(JSFF=1, '月薪', JSFF=2, '计件') as aJSFF,  iif(LZ, '是', '否') as aLZ  from YG "
        "Y,BM C where   Y.BMID = C.ID ";
    // tree + source + treeJoin rebuilds the kDeptQuery shape over any source named C, and the
    // expected "#0" is its first column, ParentName.
    const QString tree = " SELECT A.MC  AS ParentName, C.*  FROM  ";
    const QString treeJoin = " LEFT JOIN  BM  A ON C.ParentCode=A.ID";
    const QStringList listColumns{"BH", "aBMMC", "aYGLBMC", "aYWYBZ", "aJSFF", "aLZ"};
    // The export line doubles the apostrophe in O'Hara, and its check reads the date back through
    // a #...# date literal and the flags as False and True.
    return {
        SqlCase::query("employee list of the administrator",
                       select + kAllDeptSource + " where   Y.BMID = C.ID " + " " + " order by BH ")
            .expect(listColumns, {{"E001", "档案室", "yglb", "是", "月薪", "否"},
                                  {"E002", "信息科", "yglb", "否", "计件", "是"},
                                  {"E003", "财务部", "yglb", "否", N, "否"},
                                  {"E004", TemplateAdmin::departmentName(), "yglb", "否", "月薪", "否"}}),
        SqlCase::query("employee list in a restricted scope",
                       select + kScopeDeptSource + " where   Y.BMID = C.ID " + " " + " order by BH ")
            .expect({"BH", "aBMMC"}, {{"E001", "档案室"}, {"E002", "信息科"}}),
        SqlCase::query("department tree of the administrator", tree + kAllDeptSource + treeJoin)
            .expect({"ID", "#0"},
                    {{"1", N}, {"2", TemplateAdmin::departmentName()}, {"3", "档案室"}, {"4", N}},
                    RowOrder::Any),
        SqlCase::query("department tree in a restricted scope", tree + kScopeDeptSource + treeJoin)
            .expect({"ID", "#0"}, {{"2", TemplateAdmin::departmentName()}, {"3", "档案室"}}, RowOrder::Any),
        SqlCase::query("employees of a department subtree",
                       filtered + " and C.ID In(" + kScopeIds + " )" + " " + " order by BH ")
            .expect({"BH"}, {{"E001"}, {"E002"}}),
        SqlCase::query("employees of the root node",
                       filtered + " and C.ID In(" + kAllDepartments + " )" + " " + " order by BH ")
            .expect({"BH"}, {{"E001"}, {"E002"}, {"E003"}, {"E004"}}),
        SqlCase::query("department name of an employee", "select MC from BM where ID = 2")
            .value("MC", "档案室"),
        SqlCase::query("class name of an employee", "select MC from YGLB where ID = 2").value("MC", "临时工"),
        SqlCase::query("photo of an employee", "select * from Yg_Pict where ygid =1")
            .expect({"ID", "Ext", "pict"}, {{"1", ".jpg", "<10 bytes>"}}),
        SqlCase::query("empty photo row for appending", "select * from yg_pict where id = -1")
            .width(8)
            .count(0),
        SqlCase::query("next photo number", "select iif(isnull(max(ID)), 1, max(ID)+1) as picid from YG_Pict")
            .value("picid", "2"),
        SqlCase::write("photos deleted with the employee", "delete from YG_Pict where  ygid=1", 1)
            .then("select count(*) from YG_Pict", "0"),
        SqlCase::query("employee classes", "select * from YGLB").width(2).count(2),
        SqlCase::query("employee photos", "select * from yg_pict").width(8).count(1),
        SqlCase::query("employee table for the script export", "select * from YG").width(65).count(4),
        SqlCase::write("script export clears the table", "delete from YG", 4)
            .then("select count(*) from YG", "0"),
        SqlCase::write("script export line",
                       "insert into YG(ID,BH,XM,XB,BMID,CSRQ,JBGZ,LZ,YWYBZ,YGIMAGE) "
                       "Values(9,'E009','O''Hara','男',2,'1990-05-01',3500.5,False,True,Null) ",
                       1)
            .then("select count(*) from YG where XM = 'O''Hara' and LZ = False and YWYBZ = True and "
                  "CSRQ = #1990-05-01# and JBGZ = 3500.5 and YGIMAGE is null",
                  "1"),
    };
}

QVector<SqlCase> optionsCases() {
    const SeedRows lists = templateSeed("zc_Project");
    QVector<QStringList> headings;
    int highestId = 5; // the fixture's values are numbered 1 to 5
    for (const QVariantList& row : lists.rows) {
        // Only rows whose Pid is 9990 are headings; highestId rises above the fixture's 5 when a
        // heading carries a larger id, and the next number is expected to be highestId + 1.
        if (seedValue(lists, row, "Pid").toInt() != 9990)
            continue;
        headings.append({seedValue(lists, row, "id").toString()});
        highestId = qMax(highestId, seedValue(lists, row, "id").toInt());
    }
    // The list is ordered by OrderIndex rather than by id, so id 2 comes before id 1.
    return {
        SqlCase::query("value-list headings", "select id,name from zc_Project where pid=9990 ")
            .expect({"id"}, headings, RowOrder::Any),
        SqlCase::query(
            "values of one list for editing",
            " select * from zc_Project where Flag = 0 and id <> 0  and pid = 9992 order by OrderIndex ")
            .expect({"id", "Name"}, {{"2", "工作报告"}, {"1", "会议记录"}}),
        SqlCase::query("next value-list number", "select Max(ID)+1 from zc_Project")
            .value("#0", QString::number(highestId + 1)),
    };
}

} // namespace

QVector<SqlCase> adminCorpus() {
    // Joins the groups in a fixed order into one list.
    return helperCases() + scopeCases() + userCases() + rightsCases() + settingsCases() + employeeCases() +
           optionsCases();
}

} // namespace nv::corpus
