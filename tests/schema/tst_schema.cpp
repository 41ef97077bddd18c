// The archive and system databases as built: table layouts, indexes, initial rows, column rules.

#include "engine/Engine.h"
#include "schema/ArchiveSchema.h"
#include "schema/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;

namespace {

/// A column description in the words of the table layouts: "text(50)", "integer", "yesno", ...
QString describe(const ColumnInfo& column) {
    // Maps each FieldType to the word the layout strings in tableLayout_data use, so an item like
    // "ItemName:text(50)" compares as plain text. Only Text carries its size, so a text column of
    // size 255 reads "text(255)"; the size of every other type is never compared.
    switch (column.type) {
    case FieldType::Text:
        return QStringLiteral("text(%1)").arg(column.size);
    case FieldType::Integer:
        return QStringLiteral("integer");
    case FieldType::SmallInt:
        return QStringLiteral("smallint");
    case FieldType::Float:
        return QStringLiteral("float");
    case FieldType::Decimal:
        return QStringLiteral("decimal");
    case FieldType::DateTime:
        return QStringLiteral("datetime");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::Boolean:
        return QStringLiteral("yesno");
    case FieldType::Memo:
        return QStringLiteral("memo");
    case FieldType::Blob:
        return QStringLiteral("blob");
    case FieldType::AutoNumber:
        return QStringLiteral("autonumber");
    }
    // Reached only for a FieldType value outside the cases above; "?" matches no layout item, so
    // such a column fails the type comparison instead of passing.
    return QStringLiteral("?");
}

// Digest of a file's whole content, used to show that a later initDataFolder call left an existing
// file byte for byte as it was.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array rather than an error, so callers check
    // that the file exists where that matters.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A run of numbered spare columns, written out: "S_zdy1:text(50),…,S_zdy7:text(50)".
QString run(const QString& prefix, int first, int last, const QString& type) {
    // Example: run("F_zdy", 1, 3, "integer") yields
    // "F_zdy1:integer,F_zdy2:integer,F_zdy3:integer". A first greater than last yields an empty
    // string.
    QStringList parts;
    for (int i = first; i <= last; ++i)
        parts.append(QStringLiteral("%1%2:%3").arg(prefix).arg(i).arg(type));
    // No trailing comma, so callers put an explicit ',' between consecutive runs.
    return parts.join(QLatin1Char(','));
}

} // namespace

// Data-driven Qt Test fixture over the databases built by initDataFolder. QTest runs the private
// slots in declaration order after initTestCase. Tests that write do so inside savepoints and roll
// back, so later slots still see only the built rows.
class TestSchema : public QObject {
    Q_OBJECT

private slots:
    // Builds the data folder once and opens both connections; every later slot dereferences
    // m_archive or m_system and relies on this having run.
    void initTestCase();

    // Each *_data slot adds rows for the slot of the same name, which QTest then runs once per
    // row.
    void tableLayout_data();
    void tableLayout();
    void planningSheetLayout();

    void locatingIndexes_data();
    void locatingIndexes();

    void administrator();
    void governedCommands_data();
    void governedCommands();
    void functionTreeIsConsistent();
    void noApprovalLevelItemsForOneLevel();
    void valueListHeadings();
    void codeLists_data();
    void codeLists();
    void importMapStartsWithKey();
    void companyRecord();
    void systemDatabaseIsEmpty();

    void textLength_data();
    void textLength();
    void duplicateAndEmptyRowsAccepted();
    void textsCompareWithoutCase();
    void datesWrittenAsText_data();
    void datesWrittenAsText();

    // The two building tests work in their own temporary directories and leave m_dir alone.
    void initDataFolderNeverOverwrites();
    void buildRefusesExistingFile();

private:
    // Holds the built data folder and the working copy; the directory and its files go away with
    // the fixture.
    QTemporaryDir m_dir;
    // Default settings passed to every build and open call, so all databases in the run share one
    // configuration.
    EngineSettings m_settings;
    // Connection to work.mdb, the copy of the template; every write in these tests goes through
    // it.
    std::unique_ptr<Connection> m_archive;
    // Connection to the built system database in place; the tests only read through it.
    std::unique_ptr<Connection> m_system;

    QString archivePath() const { return m_dir.filePath(QStringLiteral("data/NvData.mdb")); }
    QString systemPath() const { return m_dir.filePath(QStringLiteral("data/NvSys.mdb")); }
    // Runs a statement on the archive and returns the chosen column of every result row, in order.
    QVariantList column(const QString& jetSql, int column = 0);
};

void TestSchema::initTestCase() {
    // If the temporary directory could not be made, every path below would be meaningless, so the
    // run stops here.
    QVERIFY(m_dir.isValid());
    // Creates data/NvSys.mdb and data/NvData.mdb under m_dir, the two paths that systemPath and
    // archivePath return.
    initDataFolder(m_dir.filePath(QStringLiteral("data")), m_settings);
    // The tests below write into a copy, never into the built template itself.
    QVERIFY(QFile::copy(archivePath(), m_dir.filePath(QStringLiteral("work.mdb"))));
    // Opens the copy rather than archivePath(), so inserts and savepoints never change the built
    // template file.
    m_archive = openDatabase(m_dir.filePath(QStringLiteral("work.mdb")), m_settings);
    // The system database is opened directly; no test here writes through this connection.
    m_system = openDatabase(systemPath(), m_settings);
}

QVariantList TestSchema::column(const QString& jetSql, int index) {
    auto query = m_archive->prepare(jetSql);
    QVariantList values;
    // step advances one row and returns false at the end. An empty result gives an empty list,
    // which the tests compare against to detect absent rows.
    while (query->step())
        values.append(query->value(index));
    return values;
}

// --- layouts ---------------------------------------------------------------------------------

void TestSchema::tableLayout_data() {
    // true selects the system database connection, false the archive copy.
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("table");
    // "name:type" items; a bare name checks the name only, "*" stands for any column.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("exact"); // false: the listed columns exist in this order among others

    const QString t50 = QStringLiteral("text(50)");
    // zc_Item is checked exactly: every column, in order and with its type. The three runs spell
    // out seven spare text, seven spare integer and seven spare datetime columns.
    QTest::newRow("zc_Item")
        << false << "zc_Item"
        << ("ItemNO:text(50),ItemName:text(50),GG:text(50),ItemType:text(50),"
            "Config:text(50),InterNetNo:text(50),CompanyPro:text(50),CompanyDate:datetime,"
            "IncType:text(50),Depart:text(50),Use:text(50),BgEmpoyee:text(50),"
            "AccountDate:text(50),Qty:integer,Unit:text(50),Price:integer,OldValue:integer,"
            "Ljzj:integer,OnlyValue:integer,Onlyzl:integer,zjFunction:text(50),"
            "UseYear:integer,DjDate:datetime,DjEmpoyee:text(50)," +
            run("S_zdy", 1, 7, t50) + ',' + run("F_zdy", 1, 7, "integer") + ',' +
            run("D_zdy", 1, 7, "datetime") + ",Area:text(50),BZ:text(255)")
        << true;
    // Pub_ItemType has the same first six columns as Pub_Project below; only Pub_Project adds F1
    // and F2.
    QTest::newRow("Pub_ItemType")
        << false << "Pub_ItemType"
        << "ItemType:integer,TypeName:text(50),ParentCode:integer,ZT:yesno,S1:text(50),"
           "S2:text(50)"
        << true;
    // Shared head of the lending and return bill tables; zc_jc and zc_gh differ only in the
    // columns that follow it.
    const QString lending = QStringLiteral(
        "BillNo:autonumber,BillDate:datetime,bh:text(50),mc:text(50),xh:text(50),xxpz:text(50),syqk:text(50),"
        "jcbm:text(50),jybm:text(50),jcr:text(50),jyr:text(50),jcrq:datetime,nhrq:datetime,jysl:text(50),"
        "pzr:text(50)");
    QTest::newRow("zc_jc") << false << "zc_jc" << lending + ",bz:text(50)" << true;
    QTest::newRow("zc_gh") << false << "zc_gh"
                           << lending + ",ghrq:datetime,zxr:text(50),zxpzr:text(50),bz:text(50)" << true;
    // zc_zy resembles the lending head, but its BillNo is a plain integer rather than autonumber,
    // and its columns after syqk differ.
    QTest::newRow("zc_zy")
        << false << "zc_zy"
        << "BillNo:integer,BillDate:datetime,bh:text(50),mc:text(50),xh:text(50),xxpz:text(50),"
           "syqk:text(50),ycbm:text(50),ycfdd:text(50),ybgry:text(50),zrbm:text(50),"
           "xcfdd:text(50),xbgry:text(50),zyr:text(50),zyrq:datetime,pzr:text(50),bz:text(50)"
        << true;
    // zc_bg puts its bill number and date last, and exact mode checks those positions too.
    QTest::newRow("zc_bg") << false << "zc_bg"
                           << "bh:text(50),mc:text(50),xh:text(50),bgyy:text(50),bgqk:text(50),czy:text(50),"
                              "pzr:text(50),BillNo:autonumber,BillDate:datetime"
                           << true;
    // zc_ql spells its key BillNO with a capital O. Names compare case-sensitively here, so this
    // exact spelling is required.
    QTest::newRow("zc_ql")
        << false << "zc_ql"
        << "BillNO:autonumber,BillDate:datetime,bh:text(50),mc:text(50),xh:text(50),"
           "xxpz:text(50),syqk:text(50),sybm:text(50),bgry:text(50),cfdd:text(50),qlr:text(50),"
           "qlfs:text(50),pzr:text(50),bz:text(50)"
        << true;
    QTest::newRow("zc_wx") << false << "zc_wx"
                           << "BillNo:autonumber,BillDate:datetime,bh:text(50),mc:text(50),xh:text(50),"
                              "xxpz:text(50),syqk:text(50),sxrq:datetime,gzxx:text(50),wxrq:datetime,"
                              "wxzk:text(50),wxfy:integer,pjsm:text(50),pzr:text(50),bz:text(50)"
                           << true;
    // zc_Project and zc_ItemType share their column names but differ in the types of Flag and
    // OrderIndex.
    QTest::newRow("zc_Project") << false << "zc_Project"
                                << "id:integer,Pid:integer,Name:text(50),Flag:integer,OrderIndex:text(50)"
                                << true;
    QTest::newRow("zc_ItemType") << false << "zc_ItemType"
                                 << "id:integer,Pid:integer,Name:text(50),Flag:smallint,OrderIndex:integer"
                                 << true;
    QTest::newRow("Pub_Project")
        << false << "Pub_Project"
        << "ItemType:integer,TypeName:text(50),ParentCode:integer,ZT:yesno,S1:text(50),"
           "S2:text(50),F1:float,F2:float"
        << true;
    QTest::newRow("BM") << false << "BM"
                        << "ID:integer,MC:text(50),ParentCode:integer,ZT:yesno,S1:text(50),S2:text(50)"
                        << true;
    // YGLB.MC is text(32), unlike the text(50) used almost everywhere else.
    QTest::newRow("YGLB") << false << "YGLB"
                          << "ID:integer,MC:text(32)" << true;
    QTest::newRow("YG")
        << false << "YG"
        << "ID:integer,BH:text(10),XM:text(20),XB:text(2),BMID:integer,YGLBID:integer,ZW:text(20),"
           "CSRQ:date,XL:text(10),DH:text(20),BP:text(15),ZZ:text(40),SFZH:text(18),JG:text(20),"
           "YB:text(6),RZRQ:date,JSFF:integer,JBGZ:float,LZ:yesno,YWYBZ:yesno,S1:text(50),"
           "S2:text(50),F1:float,F2:float,HF:yesno,MZ:text(20),XLLB:text(20),DACODE:text(50),"
           "JSZC:text(20),XUEXIAO:text(50),ZUANYE:text(30),BYRQ:datetime,LXDH:text(50),"
           "MOVEPHONE:text(50),SFZCODE:text(50),LAIYUAN:text(20),GZKH:text(30),ZZMM:text(20),"
           "PYXS:text(20),QDRQ:datetime,HTQX:text(20),HTDQSJ:datetime,CB:yesno,YGIMAGE:blob,"
           "GRJL:text(200),BZ:text(100),YBH:text(50),SBH:text(50),GJJ:text(50),DAH:text(50),"
           "ZZRQ:datetime,DWGL:integer,GL:integer,LZRQ:datetime,LZLX:text(20),LZYY:text(100),"
           "V1:text(50),V2:text(50),V3:text(50),V4:text(50),V5:text(50),F3:integer,F4:integer,"
           "F5:integer,F6:integer"
        << true;
    QTest::newRow("YG_Pict") << false << "YG_Pict"
                             << "ID:integer,YGID:integer,Ext:text(20),pict:blob,V1:text(40),V2:text(20),"
                                "V3:text(50),V4:text(50)"
                             << true;
    // The bare name TableName checks only its name and position, not its type.
    QTest::newRow("MaxBillNo") << false << "MaxBillNo"
                               << "TableName,MaxNo:integer" << true;
    QTest::newRow("CompanyInfo")
        << false << "CompanyInfo"
        << "fAccountID:integer,fBeginDate:datetime,fCurrentDate:datetime,fEndDate:datetime,fNatureMoney:text("
           "50),"
           "fDefaultPrice:integer,fIsAutoAlarm:yesno,fIsAudit:yesno,fIsMultiMoney:yesno,fversion:text(50),"
           "fWhich:text(50),fCompanyName:text(50),fEnglishName:text(100),fCompanyType:text(50),fAddress:text("
           "50),"
           "fTel:text(50),fPostCode:text(50),fLawMan:text(50),fTaxAccout:text(50),fBank:text(50),"
           "fBankAccount:text(50),fHomePage:text(200),fTaxAddRate:decimal,fTaxRate:decimal,fStatus:integer,"
           "fAuditNum:integer,fExportModalFile:text(255),fExportModalRow:integer,fIsOrderKC:yesno,"
           "fExcelPageSetup:text(255)"
        << true;
    QTest::newRow("TableColumns")
        << false << "TableColumns"
        << "ID:autonumber,TableName:text(255),ColumnName:text(255),IsShow:yesno,"
           "Width:integer,S1:text(255),S2:text(255),F1:float,F2:float,Zt1:text(255),"
           "Zt2:text(255)"
        << true;
    // Name-only items: these columns must appear in this order and count, but their types are not
    // pinned.
    QTest::newRow("ExportCompTable") << false << "ExportCompTable"
                                     << "Code,Name,DataType,Type,NVSystem,OrderIndex" << true;
    QTest::newRow("ItemType") << false << "ItemType"
                              << "ID,pid,Name,Orderby,Flag" << true;
    QTest::newRow("S_CodeClass") << false << "S_CodeClass"
                                 << "id,CodeClass,systemclass" << true;
    // A non-exact row only requires the listed columns to appear in this order somewhere among the
    // table's columns.
    QTest::newRow("CK") << false << "CK"
                        << "F1:integer" << false;
    QTest::newRow("HP") << false << "HP"
                        << "hplbid:integer" << false;
    // An empty layout yields no items and exact is false, so this row checks no column at all.
    // Only the tableColumns call on Inv_ItemList runs.
    QTest::newRow("Inv_ItemList") << false << "Inv_ItemList"
                                  << "" << false;
    // AppUser keeps uPassword beside uPwdHash; administrator requires the former to be empty in
    // the built row.
    QTest::newRow("AppUser") << false << "AppUser"
                             << "ID:integer,uCode:text(8),uName:text(20),uPassword:text(8),gName:text(20),"
                                "uPwdHash:text(255)"
                             << true;
    QTest::newRow("AppUserGroup")
        << false << "AppUserGroup"
        << "gName:text(20),gMemo:text(200),bmid:integer,F1:integer,F2:integer,F3:integer,"
           "S1:text(50),S2:text(50),S3:text(50)"
        << true;
    QTest::newRow("AppMenu")
        << false << "AppMenu"
        << "mName:text(30),mCaption:text(50),mLevel:integer,mIndex:integer,mIsParent:yesno" << true;
    QTest::newRow("AppAction") << false << "AppAction"
                               << "mName,aName" << true;
    QTest::newRow("AppGroupMenu") << false << "AppGroupMenu"
                                  << "gName,mName" << true;
    QTest::newRow("AppGroupAction") << false << "AppGroupAction"
                                    << "gName,mName,aName,fName" << true;
    QTest::newRow("AppLog") << false << "AppLog"
                            << "uName:text(20),cName:text(20),CZ:text(30),RQ:date,SJ:text(5)" << true;
    QTest::newRow("AppSelect") << false << "AppSelect"
                               << "DATASET:text(20),FIELDNAME:text(20),AUTOUPDATE:yesno,DATASELECT:memo,"
                                  "DefaultRow:integer"
                               << true;
    QTest::newRow("AppGroupDesktopClass") << false << "AppGroupDesktopClass"
                                          << "gName:text(20),cName:text(30)" << true;
    QTest::newRow("Sys_FuncTree_erp") << false << "Sys_FuncTree_erp"
                                      << "FuncNodeNo,FuncNodeName,PrevNodeNo,ObjectType,ObjectName" << true;
    QTest::newRow("Sys_FuncItem") << false << "Sys_FuncItem"
                                  << "ObjectType,IndexNo,FuncItemNo,FuncItemName,PrevItemNo,FuncItemDesc"
                                  << true;
    // Written by position: the first five columns in this order, then the day of the grant.
    QTest::newRow("Sys_GroupFuncRight")
        << false << "Sys_GroupFuncRight"
        << "CompanyCode,UserGroupNo,FuncNodeNo,ObjectName,FuncItems,*" << true;
    // Only the two leading columns of this table are required, in this order.
    QTest::newRow("Sys_UserUnFuncRight") << false << "Sys_UserUnFuncRight"
                                         << "CompanyCode,UserNo" << false;
    // The only row with system set: Act_NVSys lives in NvSys.mdb, not in the archive.
    QTest::newRow("Act_NVSys") << true << "Act_NVSys"
                               << "CompanyCode:text(50),AccountNo:text(50),AccountName:text(50),"
                                  "CompanyName:text(50)"
                               << true;
}

void TestSchema::tableLayout() {
    QFETCH(bool, system);
    QFETCH(QString, table);
    QFETCH(QString, layout);
    QFETCH(bool, exact);

    // The row's system flag picks the connection; both stay open for the whole run.
    Connection& connection = system ? *m_system : *m_archive;
    const ColumnList columns = connection.tableColumns(table);
    QStringList actualNames;
    for (const ColumnInfo& c : columns)
        actualNames.append(c.name);

    // SkipEmptyParts turns an empty layout into zero items rather than one item with an empty
    // name.
    const QStringList expected = layout.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // In exact mode the counts must match, so an added column at the end fails even when every
    // listed column lines up.
    if (exact)
        QCOMPARE(columns.size(), expected.size());
    // from is the position just after the last matched column; it enforces the listed order in
    // both modes.
    qsizetype from = 0;
    for (const QString& item : expected) {
        const QString name = item.section(QLatin1Char(':'), 0, 0);
        const QString type = item.section(QLatin1Char(':'), 1);
        // Names compare exactly: the program refers to them in its SQL as they are spelled.
        const qsizetype at = exact ? from : actualNames.indexOf(name, from);
        // In exact mode, at is simply the next position. Otherwise indexOf returns -1 when the
        // name does not occur at or after from. For example, listing "B,A" against a table with A
        // before B fails here. A "*" item only works in exact mode, since indexOf would look for a
        // column literally named "*".
        QVERIFY2(at >= 0 && at < columns.size(), qPrintable(QStringLiteral("missing column %1").arg(name)));
        // "*" accepts whatever column sits at this position, as the Sys_GroupFuncRight row uses
        // for its sixth column.
        if (name != QLatin1String("*"))
            QCOMPARE(columns.at(at).name, name);
        // A bare name has no ':', so section(…, 1) is empty and the type is not compared.
        if (!type.isEmpty())
            QCOMPARE(describe(columns.at(at)), type);
        from = at + 1;
    }
}

void TestSchema::planningSheetLayout() {
    // Spreadsheet-style column names. Several are written with an underscore (A_S, A_T, B_Y, C_A
    // onward, D_A onward, E_A onward), and those spellings are what must match.
    const QString names = QStringLiteral("A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y,Z,AA,AB,AC,AD,AE,"
                                         "AF,AG,AH,AI,AJ,AK,AL,AM,AN,AO,AP,AQ,"
                                         "AR,A_S,A_T,AU,AV,AW,AX,AY,AZ,BA,BB,BC,BD,BE,BF,BG,BH,BI,BJ,BK,BL,"
                                         "BM,BN,BO,BP,BQ,BR,BS,BT,BU,BV,BW,BX,B_Y,"
                                         "BZ,C_A,C_B,C_C,C_D,C_E,C_F,C_G,C_H,C_I,C_J,C_K,C_L,C_M,C_N,C_O,C_P,"
                                         "C_Q,C_R,C_S,C_T,C_U,C_V,C_W,C_X,C_Y,C_Z,"
                                         "D_A,D_B,D_C,D_D,D_E,D_F,D_G,D_H,D_I,D_J,D_K,D_L,D_M,D_N,D_O,D_P,D_"
                                         "Q,D_R,D_S,D_T,D_U,D_V,D_W,D_X,D_Y,D_Z,"
                                         "E_A,E_B,E_C,E_D,E_E,E_F,E_G,E_H,E_I,E_J,E_K,E_L,E_M");
    const QStringList expected = names.split(QLatin1Char(','));
    // Guards the literal itself: a lost comma or name above would otherwise shift every later
    // comparison by one.
    QCOMPARE(expected.size(), 143);
    const ColumnList columns = m_archive->tableColumns(QStringLiteral("zc_ProjectPlanning_1"));
    // The 143 listed names plus the leading ID give 144 columns.
    QCOMPARE(columns.size(), 144);
    QCOMPARE(columns.at(0).name, QStringLiteral("ID"));
    QCOMPARE(describe(columns.at(0)), QStringLiteral("integer"));
    for (int i = 0; i < expected.size(); ++i) {
        // Offset by one because position 0 holds ID.
        QCOMPARE(columns.at(i + 1).name, expected.at(i));
        QCOMPARE(describe(columns.at(i + 1)), QStringLiteral("text(50)"));
    }
}

// --- indexes ---------------------------------------------------------------------------------

void TestSchema::locatingIndexes_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // Columns by which rows are located for updates and deletes, or by which the client reads.
    const char* rows[][2] = {
        {"zc_Item", "ItemNO"},
        {"zc_Item", "ItemType"},
        {"zc_jc", "bh"},
        {"zc_gh", "bh"},
        {"zc_zy", "BillNo"},
        {"zc_bg", "bh"},
        {"zc_ql", "BillNO"},
        {"zc_wx", "BillNo"},
        {"zc_jc", "BillNo"},
        {"Pub_ItemType", "ItemType"},
        {"Pub_ItemType", "ParentCode"},
        {"Pub_Project", "ItemType"},
        {"Pub_Project", "ParentCode"},
        {"BM", "ID"},
        {"YG", "ID"},
        {"YG", "BMID"},
        {"YGLB", "ID"},
        {"YG_Pict", "ID"},
        {"zc_Project", "Pid"},
        {"zc_Project", "id"},
        {"zc_ItemType", "id"},
        {"CompanyInfo", "fAccountID"},
        {"TableColumns", "ID"},
        {"AppUser", "uCode"},
        {"AppUser", "ID"},
        {"AppUserGroup", "gName"},
        {"AppGroupDesktopClass", "gName"},
        {"AppSelect", "DATASET"},
        {"Sys_GroupFuncRight", "UserGroupNo"},
        {"MaxBillNo", "TableName"},
    };
    // addRow names each row "table.column", for example "zc_Item.ItemNO", so a failure names the
    // exact index it looked for.
    for (const auto& row : rows)
        QTest::addRow("%s.%s", row[0], row[1]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void TestSchema::locatingIndexes() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    // An auto-number column is the table's own key; any other needs an index that starts with it.
    for (const ColumnInfo& c : m_archive->tableColumns(table))
        if (c.name == column && c.type == FieldType::AutoNumber)
            return;
    auto indexes = m_archive->prepareNative(QStringLiteral("SELECT il.name FROM pragma_index_list(?) il"));
    indexes->bind(1, table);
    // Only each index's leading column counts, since an index whose later column matches cannot
    // locate rows by that column alone.
    while (indexes->step()) {
        // A fresh statement per index, because the outer statement is still stepping through the
        // index list.
        auto first =
            m_archive->prepareNative(QStringLiteral("SELECT name FROM pragma_index_info(?) WHERE seqno = 0"));
        first->bind(1, indexes->value(0));
        // Names compare exactly here; an index led by a column spelled with different case does
        // not count.
        if (first->step() && first->value(0).toString() == column)
            return;
    }
    // Reached only when no index leads with the column and the column is not the table's
    // auto-number key.
    QFAIL(qPrintable(QStringLiteral("no index starts with %1.%2").arg(table, column)));
}

// --- initial rows ----------------------------------------------------------------------------

void TestSchema::administrator() {
    auto user = m_archive->prepare(
        QStringLiteral("select uCode, uName, uPassword, uPwdHash, gName from AppUser where uCode = 'SYS'"));
    // The built template must hold the SYS row; without it the remaining checks have nothing to
    // read.
    QVERIFY(user->step());
    QCOMPARE(user->value(0).toString(), QStringLiteral("SYS"));
    QVERIFY(!user->value(1).toString().trimmed().isEmpty());
    QVERIFY(user->value(2).toString().isEmpty()); // plain passwords are never stored
    QVERIFY(user->value(3).toString().isEmpty()); // the empty password
    // The group name links the user to AppUserGroup and, through bmid, to a BM department.
    const QString group = user->value(4).toString();
    // A second SYS row fails here. duplicateAndEmptyRowsAccepted can add one only inside a
    // savepoint it rolls back, so this checks the built rows alone.
    QVERIFY(!user->step());

    auto groupRow = m_archive->prepare(QStringLiteral("select bmid from AppUserGroup where gName = :g"));
    // Named parameters are bound by name without the leading colon.
    groupRow->bind(QStringLiteral("g"), group);
    QVERIFY2(groupRow->step(), qPrintable(group));
    const QVariant department = groupRow->value(0);
    // A null bmid would leave the administrators' group without a department to look up below.
    QVERIFY(!department.isNull());

    auto departmentRow = m_archive->prepare(QStringLiteral("select MC, ParentCode from BM where ID = :id"));
    departmentRow->bind(QStringLiteral("id"), department);
    QVERIFY(departmentRow->step());
    QVERIFY(!departmentRow->value(0).toString().isEmpty());
    QCOMPARE(departmentRow->value(1).toInt(), 0); // a top-level department
}

// Each row pairs a command name with the caption the template must store for it, both in
// Sys_FuncTree_erp and in AppMenu.
void TestSchema::governedCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::newRow("mnuDataIn") << "mnuDataIn"
                               << "Excel数据导入";
    QTest::newRow("mnuBase") << "mnuBase"
                             << "基础资料";
    QTest::newRow("mnuBm") << "mnuBm"
                           << "档案类别资料";
    QTest::newRow("mnuYg") << "mnuYg"
                           << "人员资料";
    QTest::newRow("mnuUser") << "mnuUser"
                             << "用户管理";
    QTest::newRow("mnuSystemSet") << "mnuSystemSet"
                                  << "系统设置";
    QTest::newRow("mnuAcount") << "mnuAcount"
                               << "帐套管理";
    QTest::newRow("mnuPopedom") << "mnuPopedom"
                                << "权限设置";
    QTest::newRow("mnuItem_New") << "mnuItem_New"
                                 << "增加";
    QTest::newRow("mnuItem_Edit") << "mnuItem_Edit"
                                  << "修改";
    QTest::newRow("mnuItem_Del") << "mnuItem_Del"
                                 << "删除";
    QTest::newRow("mnuItem_Jc") << "mnuItem_Jc"
                                << "借出";
    QTest::newRow("mnuItem_Gh") << "mnuItem_Gh"
                                << "归还";
    QTest::newRow("mnuItem_Excel") << "mnuItem_Excel"
                                   << "数据导出";
    QTest::newRow("mnuTjfx") << "mnuTjfx"
                             << "资产统计分析";
}

void TestSchema::governedCommands() {
    QFETCH(QString, command);
    QFETCH(QString, caption);
    // The main window compares command names exactly, so the stored spelling must match exactly.
    auto node = m_archive->prepare(
        QStringLiteral("select FuncNodeNo, FuncNodeName, PrevNodeNo, ObjectName from Sys_FuncTree_erp"));
    // Counting matches makes both an absent command and a duplicated one fail the check after the
    // loop.
    int found = 0;
    QString nodeNo;
    // Filtering in code keeps the comparison exact and case-sensitive, whereas an equality in SQL
    // here would ignore case, as textsCompareWithoutCase shows.
    while (node->step()) {
        if (node->value(3).toString() != command)
            continue;
        ++found;
        nodeNo = node->value(0).toString();
        QCOMPARE(node->value(1).toString(), caption);
        // A command node must have a parent; only grouping nodes sit at the top.
        QVERIFY2(!node->value(2).toString().isEmpty(), "a command sits under a grouping node");
    }
    QCOMPARE(found, 1);

    // The administrators' group holds the right, so a second administrator can be added to it.
    auto right = m_archive->prepare(QStringLiteral("select UserGroupNo, FuncNodeNo from Sys_GroupFuncRight "
                                                   "where CompanyCode = 'NV' and ObjectName = :o"));
    right->bind(QStringLiteral("o"), command);
    // At least one right for this command must exist for company 'NV'; only the first matching row
    // is checked.
    QVERIFY(right->step());
    QCOMPARE(right->value(0).toString(), QStringLiteral("系统管理组"));
    // The right must point at the node found above, tying Sys_GroupFuncRight to Sys_FuncTree_erp.
    QCOMPARE(right->value(1).toString(), nodeNo);

    // The command is spliced into the statement as text. The result must be exactly one AppMenu
    // row with the same caption.
    QCOMPARE(column(QStringLiteral("select mCaption from AppMenu where mName = '%1'").arg(command)),
             QVariantList{caption});
}

void TestSchema::functionTreeIsConsistent() {
    // Ordering by FuncNodeNo lets each parent be seen before its children, provided parent numbers
    // sort before their children's.
    auto tree = m_archive->prepare(QStringLiteral(
        "select FuncNodeNo, PrevNodeNo, ObjectType, ObjectName from Sys_FuncTree_erp order by FuncNodeNo"));
    QSet<QString> seen;
    int grouping = 0;
    while (tree->step()) {
        const QString nodeNo = tree->value(0).toString();
        const QString parent = tree->value(1).toString();
        const QString objectType = tree->value(2).toString();
        // A node number seen twice fails.
        QVERIFY2(!seen.contains(nodeNo), qPrintable(nodeNo));
        // Listed in ascending node order, a parent always comes before its children.
        QVERIFY2(parent.isEmpty() || seen.contains(parent), qPrintable(nodeNo));
        seen.insert(nodeNo);
        // A node with no ObjectName only groups others, and the check after the loop requires at
        // least one such node.
        if (tree->value(3).toString().isEmpty())
            ++grouping;
        // A node bound to an object type needs at least one Sys_FuncItem row of that type, or it
        // would offer no items to grant.
        if (!objectType.isEmpty()) {
            const QVariantList items = column(
                QStringLiteral("select FuncItemNo from Sys_FuncItem where ObjectType='%1'").arg(objectType));
            QVERIFY2(!items.isEmpty(), qPrintable(objectType));
        }
    }
    // A tree made only of command nodes, with no grouping node, fails here.
    QVERIFY(grouping > 0);
    // Item codes are unique within their object type.
    QCOMPARE(column(QStringLiteral("select count(*) from (select ObjectType, FuncItemNo from Sys_FuncItem "
                                   "group by ObjectType, FuncItemNo having count(*) > 1)")),
             QVariantList{0});
}

void TestSchema::noApprovalLevelItemsForOneLevel() {
    // Items with index numbers 04… stand for the approval levels 2 … n; the template has one level.
    QCOMPARE(column(QStringLiteral("select fAuditNum from CompanyInfo")), QVariantList{1});
    // like '04%' matches every IndexNo that begins with 04.
    QCOMPARE(column(QStringLiteral("select count(*) from Sys_FuncItem where IndexNo like '04%'")),
             QVariantList{0});
    // The single-level approval item itself must still be present exactly once.
    QCOMPARE(column(QStringLiteral("select count(*) from Sys_FuncItem where ObjectType='Bill' and "
                                   "FuncItemNo='Auditing'")),
             QVariantList{1});
}

void TestSchema::valueListHeadings() {
    // The headings are the zc_Project rows whose pid is 9990, read in id order.
    auto headings =
        m_archive->prepare(QStringLiteral("select id, name from zc_Project where pid=9990 order by id"));
    QVariantList ids;
    QSet<QString> titles;
    while (headings->step()) {
        ids.append(headings->value(0).toInt());
        titles.insert(headings->value(1).toString());
    }
    // Exactly nine headings with these ids in ascending order; an extra, absent or reordered
    // heading fails.
    QCOMPARE(ids, (QVariantList{9991, 9992, 9993, 9994, 9995, 9996, 9997, 9998, 9999}));
    // Nine distinct titles from nine rows means no two headings share a name.
    QCOMPARE(titles.size(), 9);
    // A heading with an empty name would appear in the set as an empty string.
    QVERIFY(!titles.contains(QString()));

    // Lists 9994 and 9997 come from departments and employees; every other list offers values.
    for (int list : {9991, 9992, 9993, 9995, 9996, 9998, 9999}) {
        // Reads column 2, which is Name in zc_Project's layout (id, Pid, Name, …), from the value
        // rows under one heading. Flag must be 0 and id non-zero.
        const QVariantList values = column(
            QStringLiteral(
                " select * from zc_Project where Flag = 0 and id <> 0  and pid = %1 order by OrderIndex ")
                .arg(list),
            2);
        // The failing list number is printed so the empty heading can be found.
        QVERIFY2(!values.isEmpty(), qPrintable(QString::number(list)));
    }
    // ids must be unique across the whole table, not only among the headings.
    QCOMPARE(column(QStringLiteral(
                 "select count(*) from (select id from zc_Project group by id having count(*) > 1)")),
             QVariantList{0});
}

void TestSchema::codeLists_data() {
    QTest::addColumn<QString>("title");
    // Each title names a parent row in Pub_Project whose children fill one drop-down; the UTF-8
    // literal also serves as the row name.
    for (const char* title : {"计量单位", "民族", "学历", "职务", "技术职称", "聘用形式", "录用来源", "专业",
                              "学历类别", "政治面貌"})
        QTest::newRow(title) << QString::fromUtf8(title);
}

void TestSchema::codeLists() {
    QFETCH(QString, title);
    // The statement the employee editor fills its drop-downs with.
    const QVariantList values =
        column(QStringLiteral(" select TypeName from Pub_Project  where ParentCode = (select ItemType from "
                              "Pub_Project where TypeName='%1')")
                   .arg(title));
    // If no row carries the title, the subquery gives null, ParentCode = null matches nothing, and
    // this size check fails. Each list needs at least two choices.
    QVERIFY(values.size() >= 2);
    // The heading must not be listed among its own children.
    QVERIFY(!values.contains(QVariant(title)));
}

void TestSchema::importMapStartsWithKey() {
    auto map = m_archive->prepare(QStringLiteral("select Code,Name,DataType from ExportCompTable where Type "
                                                 "= 'zc_Item' and NVSystem ='zc' order by OrderIndex"));
    // The first row in OrderIndex order must map the ItemNO key column.
    QVERIFY(map->step());
    QCOMPARE(map->value(0).toString(), QStringLiteral("ItemNO"));
    QCOMPARE(map->value(1).toString(), QStringLiteral("档案编号"));

    // The types of zc_Item's columns by name, used to check each mapped code and its data-type
    // letter.
    QHash<QString, FieldType> types;
    for (const ColumnInfo& c : m_archive->tableColumns(QStringLiteral("zc_Item")))
        types.insert(c.name, c.type);
    // A do-while loop, so the first row, already stepped to above, is checked as well.
    do {
        const QString code = map->value(0).toString();
        // Every mapped code must name a real zc_Item column.
        QVERIFY2(types.contains(code), qPrintable(code));
        QVERIFY(!map->value(1).toString().isEmpty());
        // Numbers are sent as they stand, everything else quoted.
        const bool numeric = types.value(code) == FieldType::Integer || types.value(code) == FieldType::Float;
        QCOMPARE(map->value(2).toString(), numeric ? QStringLiteral("F") : QStringLiteral("S"));
    } while (map->step());
}

void TestSchema::companyRecord() {
    auto company =
        m_archive->prepare(QStringLiteral("select fAccountID, fAuditNum, fExcelPageSetup, fCompanyName "
                                          "from CompanyInfo"));
    // CompanyInfo must have a row; the final step checks that there is only one.
    QVERIFY(company->step());
    // fAccountID 1 is the template's single account record.
    QCOMPARE(company->value(0).toInt(), 1);
    QCOMPARE(company->value(1).toInt(), 1);
    // The page setup is compared as stored text, six comma-separated numbers.
    QCOMPARE(company->value(2).toString(), QStringLiteral("1.5,1.5,1,1,0.5,0.5"));
    QVERIFY(!company->value(3).toString().isEmpty());
    QVERIFY(!company->step());
}

void TestSchema::systemDatabaseIsEmpty() {
    // The system database starts with no accounts registered.
    auto rows = m_system->prepare(QStringLiteral("select count(*) from Act_NVSys"));
    QVERIFY(rows->step());
    QCOMPARE(rows->value(0).toInt(), 0);
    // Archive tables must not be built into the system database.
    QVERIFY(!m_system->hasTable(QStringLiteral("zc_Item")));
}

// --- column rules ----------------------------------------------------------------------------

void TestSchema::textLength_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    // Limits count characters, not bytes: 50 Chinese characters fit a text(50) column just as 50
    // Latin letters do.
    QTest::newRow("50 letters") << "zc_Item"
                                << "ItemName" << QString(50, u'x') << true;
    QTest::newRow("51 letters") << "zc_Item"
                                << "ItemName" << QString(51, u'x') << false;
    QTest::newRow("50 Chinese characters") << "zc_Item"
                                           << "ItemName" << QString(50, u'档') << true;
    QTest::newRow("51 Chinese characters") << "zc_Item"
                                           << "ItemName" << QString(51, u'档') << false;
    // BZ is text(255), so 255 characters fit and 256 are refused.
    QTest::newRow("255 in BZ") << "zc_Item"
                               << "BZ" << QString(255, u'注') << true;
    QTest::newRow("256 in BZ") << "zc_Item"
                               << "BZ" << QString(256, u'注') << false;
    // uCode is text(8), so eight letters fit and nine are refused.
    QTest::newRow("8 in uCode") << "AppUser"
                                << "uCode" << QStringLiteral("ABCDEFGH") << true;
    QTest::newRow("9 in uCode") << "AppUser"
                                << "uCode" << QStringLiteral("ABCDEFGHI") << false;
    // A memo column is given 5000 characters and must accept them; no length limit applies.
    QTest::newRow("memo has no limit") << "AppSelect"
                                       << "DATASELECT" << QString(5000, u'm') << true;
}

void TestSchema::textLength() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    // Each row's insert runs inside its own savepoint and is rolled back below, so accepted rows
    // do not pile up for later slots.
    Savepoint undo(*m_archive, QStringLiteral("textLength"));
    // Table and column are spliced into the statement; only the value is bound.
    const QString sql = QStringLiteral("insert into %1 (%2) values (:v)").arg(table, column);
    try {
        // Only one column is set, so the other columns must accept their default or null for the
        // insert to succeed.
        m_archive->execute(sql, {{QStringLiteral("v"), value}});
        // Reaching this line means the value was stored, which fails the rows marked as refused.
        QVERIFY2(accepted, "a text longer than its column was stored");
    } catch (const EngineError& error) {
        QVERIFY2(!accepted, qPrintable(error.message()));
        // The refusal must name the offending column, for example ItemName for the 51-letter row.
        QVERIFY2(error.message().contains(column), qPrintable(error.message()));
    }
    // Undoes the insert, leaving the working copy as the template built it.
    undo.rollback();
}

// zc_Item, BM and AppUser keep no uniqueness or not-null rule on these columns. A repeated ItemNO,
// a null ItemNO, a BM row without an ID and a second SYS user are all stored.
void TestSchema::duplicateAndEmptyRowsAccepted() {
    Savepoint undo(*m_archive, QStringLiteral("duplicates"));
    m_archive->execute(QStringLiteral("insert into zc_Item (ItemNO, ItemName) values ('D-1', '第一份')"));
    m_archive->execute(QStringLiteral("insert into zc_Item (ItemNO, ItemName) values ('D-1', '第二份')"));
    m_archive->execute(QStringLiteral("insert into zc_Item (ItemNO) values (null)"));
    m_archive->execute(QStringLiteral("insert into BM (MC) values ('无编号部门')"));
    m_archive->execute(QStringLiteral("insert into AppUser (uCode) values ('SYS')"));
    // Both D-1 rows remain; neither insert replaced the other.
    QCOMPARE(column(QStringLiteral("select count(*) from zc_Item where ItemNO = 'D-1'")), QVariantList{2});
    // Three rows in all means zc_Item held no rows before this test.
    QCOMPARE(column(QStringLiteral("select count(*) from zc_Item")), QVariantList{3});
    // The rollback restores the built rows, so other slots still find a single SYS user.
    undo.rollback();
}

void TestSchema::textsCompareWithoutCase() {
    // 'sys' finds the stored 'SYS', so text equality in this dialect ignores case.
    QCOMPARE(column(QStringLiteral("select uCode from AppUser where uCode = 'sys'")),
             QVariantList{QStringLiteral("SYS")});
}

void TestSchema::datesWrittenAsText_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("stored"); // empty: the statement is refused

    // Text already in year-month-day form is stored unchanged.
    QTest::newRow("stored form kept") << "DjDate"
                                      << "2026-01-31"
                                      << "2026-01-31";
    // Slashes and unpadded month and day are rewritten to the dashed, zero-padded form.
    QTest::newRow("slashes") << "DjDate"
                             << "2026/1/31"
                             << "2026-01-31";
    // A month-first form is read as month, day, year and stored in the same normalized form.
    QTest::newRow("month first") << "DjDate"
                                 << "1/31/2026"
                                 << "2026-01-31";
    // The time is padded to hours, minutes and seconds.
    QTest::newRow("with time") << "DjDate"
                               << "2026-1-31 9:05"
                               << "2026-01-31 09:05:00";
    // A time of exactly midnight is dropped, leaving the date alone.
    QTest::newRow("midnight is the date") << "DjDate"
                                          << "2026-01-31 00:00:00"
                                          << "2026-01-31";
    // Text that is no date has an empty expected value, which means the statement must be refused.
    QTest::newRow("no date") << "DjDate"
                             << "明天"
                             << "";
    // The spare D_zdy date columns follow the same rule as DjDate.
    QTest::newRow("spare date column") << "D_zdy7"
                                       << "2026/2/1"
                                       << "2026-02-01";
}

void TestSchema::datesWrittenAsText() {
    QFETCH(QString, field);
    QFETCH(QString, written);
    QFETCH(QString, stored);
    // All statements below run in one savepoint and are rolled back at the end, so T-1 and T-2
    // never outlive the row.
    Savepoint undo(*m_archive, QStringLiteral("dates"));
    // The value is written as a quoted literal in both statements, so the conversion is exercised
    // on text in SQL, for insert and update alike.
    const QString insert =
        QStringLiteral("insert into zc_Item (ItemNO, %1) values ('T-1', '%2')").arg(field, written);
    const QString update =
        QStringLiteral("update zc_Item set %1 = '%2' where ItemNO = 'T-2'").arg(field, written);
    // T-2 is inserted first so the update has a row to change.
    m_archive->execute(QStringLiteral("insert into zc_Item (ItemNO) values ('T-2')"));
    if (stored.isEmpty()) {
        // Neither the insert nor the update may succeed on text that is no date.
        QVERIFY_THROWS_EXCEPTION(EngineError, m_archive->execute(insert));
        QVERIFY_THROWS_EXCEPTION(EngineError, m_archive->execute(update));
        // No T-1 row may remain after the refused insert.
        QCOMPARE(column(QStringLiteral("select count(*) from zc_Item where ItemNO = 'T-1'")),
                 QVariantList{0});
    } else {
        m_archive->execute(insert);
        m_archive->execute(update);
        const QString read =
            QStringLiteral("select %1 || '' from zc_Item where ItemNO in ('T-1', 'T-2')").arg(field);
        // Both rows, one written by insert and one by update, must hold the same normalized text.
        QCOMPARE(column(read), (QVariantList{stored, stored}));
    }
    undo.rollback();
}

// --- building --------------------------------------------------------------------------------

void TestSchema::initDataFolderNeverOverwrites() {
    // A separate temporary directory, so the fixture's own data folder stays as initTestCase built
    // it.
    QTemporaryDir dir;
    // nested/data does not exist yet, so initDataFolder must create the missing parent folders.
    const QString data = dir.filePath(QStringLiteral("nested/data"));
    initDataFolder(data, m_settings);
    const QString system = data + QStringLiteral("/NvSys.mdb");
    const QString archiveTemplate = data + QStringLiteral("/NvData.mdb");
    QVERIFY(QFile::exists(system));
    QVERIFY(QFile::exists(archiveTemplate));
    QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden).size(), 2); // no scratch or journal files

    {
        // The inner scope releases the connection before the file is hashed.
        auto connection = openDatabase(system, m_settings);
        connection->execute(QStringLiteral("insert into Act_NVSys (AccountNo) values ('A1')"));
    }
    // This hash includes the A1 row, so any rebuild of NvSys.mdb would lose the row and change the
    // hash.
    const QByteArray systemHash = fileHash(system);
    QVERIFY(QFile::remove(archiveTemplate));
    initDataFolder(data, m_settings); // only the missing template is built again
    // Rebuilding the template left the system file exactly as it was.
    QCOMPARE(fileHash(system), systemHash);
    QVERIFY(QFile::exists(archiveTemplate));
    // A third call, with both files present, must change neither of them.
    const QByteArray templateHash = fileHash(archiveTemplate);
    initDataFolder(data, m_settings);
    QCOMPARE(fileHash(system), systemHash);
    QCOMPARE(fileHash(archiveTemplate), templateHash);
    // Repeated calls leave no extra files behind in the folder.
    QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestSchema::buildRefusesExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NvData.mdb"));
    {
        // A file that is not a database is put at the target path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept as it is");
    }
    // Both builders must throw rather than replace the file; each is tried on the same path.
    QVERIFY_THROWS_EXCEPTION(EngineError, buildTemplateDatabase(path, m_settings));
    QVERIFY_THROWS_EXCEPTION(EngineError, buildSystemDatabase(path, m_settings));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file's content is unchanged, byte for byte.
    QCOMPARE(file.readAll(), QByteArray("kept as it is"));
    // No side file was left beside it by either attempt.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Runs the slots without a GUI application; the .moc include supplies the Q_OBJECT code for a
// class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
