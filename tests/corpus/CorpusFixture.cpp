/*
 * Builds the databases the SQL corpus runs on and hands out copies of them. The constructor makes
 * a data folder, then opens the archive database and fills it in one transaction through the
 * helpers in the anonymous namespace, each of which writes its rows with insert. It then adds
 * account sets to the system database. Each connection lives in its own block, so both are closed
 * before the constructor returns. openCopy then copies one of the two stored files under a new
 * name and opens the copy, which leaves the fixture files as they were built.
 */
#include "CorpusFixture.h"

#include "engine/SqlIdentifier.h"
#include "schema/ArchiveSchema.h"
#include "schema/DataFolder.h"
#include "schema/TableDef.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

namespace nv::corpus {

namespace {

using Rows = QVector<QVariantList>;

// A null QVariant, bound as SQL NULL wherever a row leaves a cell empty.
const QVariant null;

// Seconds are always zero: at(2026, 1, 31, 10) is 2026-01-31 10:00:00, and at(2026, 1, 31) is
// midnight of that day.
QDateTime at(int y, int m, int d, int hour = 0, int minute = 0) {
    return QDateTime(QDate(y, m, d), QTime(hour, minute));
}

/// Adds rows in the engine's own dialect, values bound, so that the fixture does not depend on the
/// Jet translator that the cases exercise.
void insert(Connection& db, const QString& table, const QStringList& columns, const Rows& rows) {
    // Each column name is quoted, so names holding blanks such as "Note ID" still parse, and each
    // column gets one ? placeholder.
    QStringList names;
    QStringList marks;
    for (const QString& column : columns) {
        names.append(quoteIdentifier(column));
        marks.append(QStringLiteral("?"));
    }
    // One prepared statement serves every row. For columns a, b and c the text is INSERT INTO t
    // (a,b,c) VALUES (?,?,?), with each name quoted.
    auto statement = db.prepareNative(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoteIdentifier(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (const QVariantList& row : rows) {
        // A row must give exactly one value per column, and the check runs only in debug builds.
        Q_ASSERT(row.size() == columns.size());
        for (int i = 0; i < row.size(); ++i)
            statement->bind(i + 1, row.at(i));
        statement->step();
        // Reset lets the same statement run again with the next row's values bound over the old
        // ones.
        statement->reset();
    }
}

// Department 4 is top level (ParentCode 0), and employees E003 and E004 have no birth date. Only
// employee 1 gets a photo row, so a join from YG to YG_Pict matches 张三 alone.
void addStaff(Connection& db) {
    insert(db, "BM", {"ID", "MC", "ParentCode", "ZT"},
           {{2, "档案室", 1, false}, {3, "信息科", 2, false}, {4, "财务部", 0, false}});
    insert(db, "YGLB", {"ID", "MC"}, {{1, "正式工"}, {2, "临时工"}});
    insert(db, "YG", {"ID", "BH", "XM", "XB", "BMID", "YGLBID", "JSFF", "YWYBZ", "LZ", "CSRQ"},
           {{1, "E001", "张三", "男", 2, 1, 1, true, false, QDate(1990, 5, 1)},
            {2, "E002", "李四", "女", 3, 2, 2, false, true, QDate(1988, 11, 20)},
            {3, "E003", "王五", "男", 4, 1, 3, false, false, null},
            {4, "E004", "赵六", "男", 1, 1, 1, false, false, null}});
    insert(db, "YG_Pict", {"ID", "YGID", "Ext", "pict"},
           {{1, 1, ".jpg", QByteArray("\xFF\xD8\xFF\xE0 photo")}});
}

void addRegister(Connection& db) {
    // The template's sample categories give way to a tree whose names the cases spell out.
    db.executeScript(QStringLiteral("DELETE FROM \"Pub_ItemType\""));
    // Categories 1 and 3 have no parent. Category 4 is the only one marked ZT true, and its name
    // holds a quote.
    insert(db, "Pub_ItemType", {"ItemType", "TypeName", "ParentCode", "ZT"},
           {{1, "文书档案", null, false},
            {2, "合同档案", 1, false},
            {3, "科技档案", null, false},
            {4, "O'Neil档案", 3, true}});
    // Item a004 is lower case and null in every column after ItemName. A001 is dated 10:00 and
    // A003 midnight on the same day, which lets date comparisons tell them apart. C001's category
    // name holds a quote.
    insert(
        db, "zc_Item",
        {"ItemNO", "ItemName", "GG", "ItemType", "Config", "Depart", "Use", "Area", "BgEmpoyee", "IncType",
         "DjDate", "Qty", "Price", "BZ"},
        {{"A003", "采购合同", "秘密", "合同档案", "柜1", "档案室", "在用", "一楼", "张三", "购入",
          at(2026, 1, 31), 2, 300, "合同原件"},
         {"A001", "年度工作报告", "公开", "文书档案", "柜2", "档案室", "在用", "二楼", "李四", null,
          at(2026, 1, 31, 10), 5, 100, null},
         {"B002", "软件设计档案", "机密", "科技档案", "柜3", "信息科", "借出", null, null, "自建",
          at(2026, 2, 1), 1, null, null},
         {"A002", "会议记录档案", "公开", "文书档案", "柜2", null, "在用", null, null, null, at(2025, 12, 15),
          1, null, null},
         {"a004", "档案目录", "公开", "文书档案", null, null, null, null, null, null, null, null, null, null},
         {"C001", "外文档案", "秘密", "O'Neil档案", "柜4", "财务部", null, null, null, null, at(2026, 1, 1),
          3, null, null}});
    // BillNo is left to the auto-number: the loans become 1 and 2, the return 1.
    insert(db, "zc_jc",
           {"BillDate", "bh", "mc", "xh", "xxpz", "syqk", "jcbm", "jybm", "jcr", "jyr", "jcrq", "nhrq",
            "jysl", "pzr"},
           {{at(2026, 2, 2), "A003", "采购合同", "秘密", "柜1", "在用", "档案室", "信息科", "张三", "李四",
             at(2026, 2, 2), at(2026, 2, 10), "1", "赵六"},
            {at(2026, 2, 3), "B002", "软件设计档案", "机密", "柜3", "借出", "信息科", "财务部", "王五",
             "赵六", at(2026, 2, 3), at(2026, 2, 20), "2", "赵六"}});
    // The single return, of A001, dated before both loans.
    insert(db, "zc_gh", {"BillDate", "bh", "mc", "jcr", "jyr", "jcrq", "jysl", "ghrq", "zxr", "zxpzr"},
           {{at(2026, 1, 20), "A001", "年度工作报告", "李四", "张三", at(2026, 1, 5), "1", at(2026, 1, 20),
             "张三", "赵六"}});
}

void addUsersAndRights(Connection& db) {
    // Both users belong to 档案组. The group 查询组 gets a menu row but no rows in Sys_GroupFuncRight
    // below.
    insert(db, "AppUser", {"ID", "uCode", "uName", "gName"},
           {{2, "wang", "王五", "档案组"}, {3, "Li", "李四", "档案组"}});
    insert(db, "AppUserGroup", {"gName", "gMemo", "bmid"}, {{"档案组", "档案管理", 2}, {"查询组", "4", 4}});
    insert(db, "AppGroupMenu", {"gName", "mName"},
           {{"档案组", "mnuItem_New"},
            {"档案组", "mnuItem_Jc"},
            {"档案组", "mnuUser"},
            {"查询组", "mnuItem_New"}});
    insert(db, "AppGroupAction", {"gName", "mName", "aName", "fName"}, {{"档案组", "mnuUser", "aDel", ""}});
    insert(db, "AppGroupDesktopClass", {"gName", "cName"}, {{"档案组", "档案桌面"}});
    // RightDate and the other values are bound as text.
    insert(db, "Sys_GroupFuncRight",
           {"CompanyCode", "UserGroupNo", "FuncNodeNo", "ObjectName", "FuncItems", "RightDate"},
           {{"NV", "档案组", "0201", "mnuItem_New", "", "2026-01-31"},
            {"NV", "档案组", "0204", "mnuItem_Jc", "New,Edit", "2026-01-31"}});
    // Three approval levels: the items of levels 2 and 3.
    insert(db, "Sys_FuncItem", {"ObjectType", "IndexNo", "FuncItemNo", "FuncItemName"},
           {{"Bill", "041", "Auditing2", "二审"}, {"Bill", "042", "Auditing3", "三审"}});
    // RQ is bound as a date, while SJ holds the time as text.
    insert(db, "AppLog", {"uName", "cName", "CZ", "RQ", "SJ"},
           {{"张三", "PC1", "登录", QDate(2026, 1, 30), "09:00"},
            {"李四", "PC2", "登录", QDate(2026, 1, 31), "07:00"},
            {"张三", "PC1", "退出", QDate(2026, 1, 31), "17:00"},
            {"李四", "PC2", "退出", QDate(2026, 1, 31), "18:30"}});
    insert(db, "AppSelect", {"DATASET", "FIELDNAME", "AUTOUPDATE", "DATASELECT", "DefaultRow"},
           {{"Yg", "XM", true, "select XM from YG", 0}});
}

void addListsAndCounters(Connection& db) {
    // The list headings (Pid 9990) stay as the template has them; the values are the fixture's.
    db.executeScript(QStringLiteral("DELETE FROM \"zc_Project\" WHERE \"Pid\" <> 9990"));
    // OrderIndex is bound as text, and item 3 is the only one with Flag 1.
    insert(db, "zc_Project", {"id", "Pid", "Name", "Flag", "OrderIndex"},
           {{1, 9992, "会议记录", 0, "2"},
            {2, 9992, "工作报告", 0, "1"},
            {3, 9992, "合同", 1, "3"},
            {4, 9995, "在用", 0, "1"},
            {5, 9995, "借出", 0, "2"}});
    // Codes 101 and 102 sit under 民族 (1), and 201 sits under 学历 (2).
    db.executeScript(QStringLiteral("DELETE FROM \"Pub_Project\""));
    insert(db, "Pub_Project", {"ItemType", "TypeName", "ParentCode", "ZT"},
           {{1, "民族", null, false},
            {101, "汉族", 1, false},
            {102, "回族", 1, false},
            {2, "学历", null, false},
            {201, "大学本科", 2, false}});
    insert(db, "MaxBillNo", {"TableName", "MaxNo"}, {{"Wy_ZHBXzb200903", 2}});
    insert(db, "CK", {"ID", "BH", "MC", "F1"}, {{1, "CK01", "总库", 4}});
    insert(db, "HP", {"ID", "BH", "MC", "GG", "hplbid", "DW"}, {{1, "HP01", "档案盒", "大号", 3, "个"}});
}

// The table is built here from a TableDef, so its name and column names carry blanks. The values
// abc, ABC and Abd differ only in case, and the last row holds a blank inside its text.
void addBlankNamedTable(Connection& db) {
    const TableDef notes{
        "Archive Notes", {ColumnDef::integer("Note ID"), ColumnDef::text("Note Text", 50)}, {}};
    db.executeScript(createTableSql(notes));
    insert(db, notes.name, {"Note ID", "Note Text"}, {{1, "abc"}, {2, "ABC"}, {3, "Abd"}, {4, "档案 说明"}});
}

// Both account sets share one company code and differ in AccountNo.
void addAccountSets(Connection& db) {
    const QString company = QStringLiteral("BC50A50F-C431-43F1-8E11-23AAE640437E");
    insert(db, "Act_NVSys", {"CompanyCode", "AccountNo", "AccountName", "CompanyName"},
           {{company, "001", "总部", "华信科技"}, {company, "002", "分部", "华信科技分公司"}});
}

} // namespace

CorpusFixture::CorpusFixture(const QString& dir, const EngineSettings& settings)
    : m_dir(dir), m_settings(settings) {
    const QString dataDir = QDir(dir).filePath(QStringLiteral("data"));
    // initDataFolder must run first, since the two paths below point at the files it builds inside
    // dir/data.
    initDataFolder(dataDir, settings);
    m_archivePath = QDir(dataDir).filePath(archiveDatabaseFileName());
    m_systemPath = QDir(dataDir).filePath(systemDatabaseFileName());
    {
        // All five helpers run under one transaction, which is committed only after the last one
        // returns. The block ends this connection before the system database is opened.
        auto db = openDatabase(m_archivePath, settings);
        Transaction transaction(*db);
        addStaff(*db);
        addRegister(*db);
        addUsersAndRights(*db);
        addListsAndCounters(*db);
        addBlankNamedTable(*db);
        transaction.commit();
    }
    {
        // The system database takes a single helper and no transaction.
        auto db = openDatabase(m_systemPath, settings);
        addAccountSets(*db);
    }
    // Both connections are closed: the write-ahead logs are folded back into the files, so a plain
    // file copy carries everything.
}

// Picks the system or archive file, copies it into dir as copyName.mdb and opens the copy, so a
// case's writes never reach the fixture files.
std::unique_ptr<Connection> CorpusFixture::openCopy(Target target, const QString& copyName) const {
    const QString source = target == Target::System ? m_systemPath : m_archivePath;
    const QString copy = QDir(m_dir).filePath(copyName + QStringLiteral(".mdb"));
    // QFile::copy will not overwrite an existing file, so a repeated copyName fails here and
    // raises EngineError.
    if (!QFile::copy(source, copy))
        throw EngineError(QStringLiteral("Could not copy the fixture to '%1'.").arg(copy));
    return openDatabase(copy, m_settings);
}

} // namespace nv::corpus
