// Layout of the archive register, its records, value lists, departments, staff and settings.

#include "ArchiveSchema.h"
#include "ColumnsBuilder.h"

namespace nv {

namespace {

using B = ColumnsBuilder;

/// Column names of the sheet-like planning table: A … Z, AA … AR, A_S, A_T, AU … AZ, BA … BX, B_Y,
/// BZ, then C_A … C_Z, D_A … D_Z, E_A … E_M. The separated names stand where the two letters would
/// spell a keyword (AS, AT, BY); from the third letter block on every name carries the separator.
QStringList planningSheetColumns() {
    // Each step below appends one block of names in sheet order. The total comes to 26 + 18 + 2 +
    // 6 + 24 + 2 + 26 + 26 + 13 = 143 names, so the planning table has 144 columns with its
    // leading ID.
    QStringList names;
    // Gives the single-letter strings from `from` to `to`, both ends included. For example, u'A'
    // to u'R' gives 18 names. A `from` past `to` gives an empty list.
    auto letters = [](QChar from, QChar to) {
        QStringList list;
        // The loop counts in char16_t. After u'Z' it stops at the next code unit, so no
        // wrap-around can occur for these letter ranges.
        for (char16_t c = from.unicode(); c <= to.unicode(); ++c)
            list.append(QString(QChar(c)));
        return list;
    };
    names += letters(u'A', u'Z');
    for (const QString& second : letters(u'A', u'R'))
        names.append(QLatin1Char('A') + second);
    // AS and AT are written with a separator and placed here, between AR and AU, so the sheet
    // order of the columns is kept.
    names << QStringLiteral("A_S") << QStringLiteral("A_T");
    for (const QString& second : letters(u'U', u'Z'))
        names.append(QLatin1Char('A') + second);
    for (const QString& second : letters(u'A', u'X'))
        names.append(QLatin1Char('B') + second);
    // B_Y replaces BY, and BZ follows it unchanged, so the B block ends with 24 + 2 = 26 names
    // like the A block.
    names << QStringLiteral("B_Y") << QStringLiteral("BZ");
    // From the C block on, every name is prefix plus underscore plus letter. The D block has 26
    // names and the E block stops at M, with 13 names.
    for (const QString& second : letters(u'A', u'Z'))
        names.append(QStringLiteral("C_") + second);
    for (const QString& second : letters(u'A', u'Z'))
        names.append(QStringLiteral("D_") + second);
    for (const QString& second : letters(u'A', u'M'))
        names.append(QStringLiteral("E_") + second);
    return names;
}

// The register table. Each numberedNames run adds seven columns: S_zdy1 to S_zdy7 as text, F_zdy1
// to F_zdy7 as integers and D_zdy1 to D_zdy7 as date-times. The columns are kept in the order of
// the builder calls.
TableDef zcItem() {
    return {"zc_Item",
            B().text({"ItemNO", "ItemName", "GG", "ItemType", "Config", "InterNetNo", "CompanyPro"}, 50)
                .dateTime({"CompanyDate"})
                .text({"IncType", "Depart", "Use", "BgEmpoyee", "AccountDate"}, 50)
                .integer({"Qty"})
                .text({"Unit"}, 50)
                .integer({"Price", "OldValue", "Ljzj", "OnlyValue", "Onlyzl"})
                .text({"zjFunction"}, 50)
                .integer({"UseYear"})
                .dateTime({"DjDate"})
                .text({"DjEmpoyee"}, 50)
                .text(numberedNames("S_zdy", 1, 7), 50)
                .integer(numberedNames("F_zdy", 1, 7))
                .dateTime(numberedNames("D_zdy", 1, 7))
                .text({"Area"}, 50)
                .text({"BZ"}, 255)
                .columns(),
            // The register is read by category then number, or by number alone; updates locate by number.
            {{{}, {"ItemType", "ItemNO"}}, {{}, {"ItemNO"}}}};
}

/// The lending columns from BillNo to pzr, shared by open lendings and returns.
B lendingColumns() {
    // The chained calls return a ColumnsBuilder reference, and std::move turns it into a value the
    // caller can keep extending. zc_jc appends bz after pzr. zc_gh appends ghrq, zxr, zxpzr and
    // bz. So both tables start with the same 14 columns in the same order.
    return std::move(B().autoNumber("BillNo")
                         .dateTime({"BillDate"})
                         .text({"bh", "mc", "xh", "xxpz", "syqk", "jcbm", "jybm", "jcr", "jyr"}, 50)
                         .dateTime({"jcrq", "nhrq"})
                         .text({"jysl", "pzr"}, 50));
}

// One table per kind of record on a register item. Every table here is indexed on bh, and zc_zy is
// also indexed on BillNo. The column runs are placed exactly as written, so BillNo comes first in
// some tables and after the text columns in zc_bg.
QVector<TableDef> recordTables() {
    return {
        {"zc_jc", lendingColumns().text({"bz"}, 50).columns(), {{{}, {"bh"}}}},
        {"zc_gh",
         lendingColumns().dateTime({"ghrq"}).text({"zxr", "zxpzr", "bz"}, 50).columns(),
         {{{}, {"bh"}}}},
        {"zc_zy",
         B().integer({"BillNo"})
             .dateTime({"BillDate"})
             .text({"bh", "mc", "xh", "xxpz", "syqk", "ycbm", "ycfdd", "ybgry", "zrbm", "xcfdd", "xbgry",
                    "zyr"},
                   50)
             .dateTime({"zyrq"})
             .text({"pzr", "bz"}, 50)
             .columns(),
         {{{}, {"BillNo"}}, {{}, {"bh"}}}},
        {"zc_bg",
         B().text({"bh", "mc", "xh", "bgyy", "bgqk", "czy", "pzr"}, 50)
             .autoNumber("BillNo")
             .dateTime({"BillDate"})
             .columns(),
         {{{}, {"bh"}}}},
        {"zc_ql",
         B().autoNumber("BillNO")
             .dateTime({"BillDate"})
             .text({"bh", "mc", "xh", "xxpz", "syqk", "sybm", "bgry", "cfdd", "qlr", "qlfs", "pzr", "bz"}, 50)
             .columns(),
         {{{}, {"bh"}}}},
        {"zc_wx",
         B().autoNumber("BillNo")
             .dateTime({"BillDate"})
             .text({"bh", "mc", "xh", "xxpz", "syqk"}, 50)
             .dateTime({"sxrq"})
             .text({"gzxx"}, 50)
             .dateTime({"wxrq"})
             .text({"wxzk"}, 50)
             .integer({"wxfy"})
             .text({"pjsm", "pzr", "bz"}, 50)
             .columns(),
         {{{}, {"bh"}}}},
    };
}

// Value-list tables. zc_Project and zc_ItemType have the same column names, but OrderIndex is text
// in the first and an integer in the second, and Flag is an integer in the first and a small
// integer in the second. ItemType and S_CodeClass get no index.
QVector<TableDef> listTables() {
    return {
        {"Pub_ItemType",
         B().integer({"ItemType"})
             .text({"TypeName"}, 50)
             .integer({"ParentCode"})
             .yesNo({"ZT"})
             .text({"S1", "S2"}, 50)
             .columns(),
         {{{}, {"ItemType"}}, {{}, {"ParentCode"}}}},
        {"zc_Project",
         B().integer({"id", "Pid"}).text({"Name"}, 50).integer({"Flag"}).text({"OrderIndex"}, 50).columns(),
         {{{}, {"Pid"}}, {{}, {"id"}}}},
        {"zc_ItemType",
         B().integer({"id", "Pid"}).text({"Name"}, 50).smallInt({"Flag"}).integer({"OrderIndex"}).columns(),
         {{{}, {"id"}}, {{}, {"Pid"}}}},
        {"Pub_Project",
         B().integer({"ItemType"})
             .text({"TypeName"}, 50)
             .integer({"ParentCode"})
             .yesNo({"ZT"})
             .text({"S1", "S2"}, 50)
             .floating({"F1", "F2"})
             .columns(),
         // Code lists are found by title, their values by parent.
         {{{}, {"ItemType"}}, {{}, {"ParentCode"}}, {{}, {"TypeName"}}}},
        {"ItemType",
         B().integer({"ID", "pid"}).text({"Name"}, 50).integer({"Orderby"}).smallInt({"Flag"}).columns(),
         {}},
        {"S_CodeClass", B().integer({"id"}).text({"CodeClass", "systemclass"}, 50).columns(), {}},
    };
}

// Departments (BM), staff categories (YGLB), staff (YG) and staff pictures (YG_Pict). In YG, F1
// and F2 are floating columns while numberedNames("F", 3, 6) adds F3 to F6 as integers, so the F1
// to F6 names do not all share one type. V1 to V5 are text columns of size 50.
QVector<TableDef> staffTables() {
    return {
        {"BM",
         B().integer({"ID"})
             .text({"MC"}, 50)
             .integer({"ParentCode"})
             .yesNo({"ZT"})
             .text({"S1", "S2"}, 50)
             .columns(),
         {{{}, {"ID"}}, {{}, {"ParentCode"}}}},
        {"YGLB", B().integer({"ID"}).text({"MC"}, 32).columns(), {{{}, {"ID"}}}},
        {"YG",
         B().integer({"ID"})
             .text({"BH"}, 10)
             .text({"XM"}, 20)
             .text({"XB"}, 2)
             .integer({"BMID", "YGLBID"})
             .text({"ZW"}, 20)
             .date({"CSRQ"})
             .text({"XL"}, 10)
             .text({"DH"}, 20)
             .text({"BP"}, 15)
             .text({"ZZ"}, 40)
             .text({"SFZH"}, 18)
             .text({"JG"}, 20)
             .text({"YB"}, 6)
             .date({"RZRQ"})
             .integer({"JSFF"})
             .floating({"JBGZ"})
             .yesNo({"LZ", "YWYBZ"})
             .text({"S1", "S2"}, 50)
             .floating({"F1", "F2"})
             .yesNo({"HF"})
             .text({"MZ", "XLLB"}, 20)
             .text({"DACODE"}, 50)
             .text({"JSZC"}, 20)
             .text({"XUEXIAO"}, 50)
             .text({"ZUANYE"}, 30)
             .dateTime({"BYRQ"})
             .text({"LXDH", "MOVEPHONE", "SFZCODE"}, 50)
             .text({"LAIYUAN"}, 20)
             .text({"GZKH"}, 30)
             .text({"ZZMM", "PYXS"}, 20)
             .dateTime({"QDRQ"})
             .text({"HTQX"}, 20)
             .dateTime({"HTDQSJ"})
             .yesNo({"CB"})
             .blob({"YGIMAGE"})
             .text({"GRJL"}, 200)
             .text({"BZ"}, 100)
             .text({"YBH", "SBH", "GJJ", "DAH"}, 50)
             .dateTime({"ZZRQ"})
             .integer({"DWGL", "GL"})
             .dateTime({"LZRQ"})
             .text({"LZLX"}, 20)
             .text({"LZYY"}, 100)
             .text(numberedNames("V", 1, 5), 50)
             .integer(numberedNames("F", 3, 6))
             .columns(),
         {{{}, {"ID"}}, {{}, {"BMID"}}}},
        {"YG_Pict",
         B().integer({"ID", "YGID"})
             .text({"Ext"}, 20)
             .blob({"pict"})
             .text({"V1"}, 40)
             .text({"V2"}, 20)
             .text({"V3", "V4"}, 50)
             .columns(),
         {{{}, {"ID"}}, {{}, {"YGID"}}}},
    };
}

// Settings tables. MaxBillNo is looked up by TableName. ExportCompTable has one index over the
// pair (Type, NVSystem). The planning table has no index; it has its ID column followed by the 143
// sheet columns.
QVector<TableDef> settingTables() {
    return {
        {"MaxBillNo", B().text({"TableName"}, 50).integer({"MaxNo"}).columns(), {{{}, {"TableName"}}}},
        {"CompanyInfo",
         B().integer({"fAccountID"})
             .dateTime({"fBeginDate", "fCurrentDate", "fEndDate"})
             .text({"fNatureMoney"}, 50)
             .integer({"fDefaultPrice"})
             .yesNo({"fIsAutoAlarm", "fIsAudit", "fIsMultiMoney"})
             .text({"fversion", "fWhich", "fCompanyName"}, 50)
             .text({"fEnglishName"}, 100)
             .text({"fCompanyType", "fAddress", "fTel", "fPostCode", "fLawMan", "fTaxAccout", "fBank",
                    "fBankAccount"},
                   50)
             .text({"fHomePage"}, 200)
             .decimal({"fTaxAddRate", "fTaxRate"})
             .integer({"fStatus", "fAuditNum"})
             .text({"fExportModalFile"}, 255)
             .integer({"fExportModalRow"})
             .yesNo({"fIsOrderKC"})
             .text({"fExcelPageSetup"}, 255)
             .columns(),
         {{{}, {"fAccountID"}}}},
        {"TableColumns",
         B().autoNumber("ID")
             .text({"TableName", "ColumnName"}, 255)
             .yesNo({"IsShow"})
             .integer({"Width"})
             .text({"S1", "S2"}, 255)
             .floating({"F1", "F2"})
             .text({"Zt1", "Zt2"}, 255)
             .columns(),
         {{{}, {"TableName"}}}},
        {"ExportCompTable",
         B().text({"Code", "Name"}, 50)
             .text({"DataType"}, 10)
             .text({"Type"}, 50)
             .text({"NVSystem"}, 20)
             .integer({"OrderIndex"})
             .columns(),
         {{{}, {"Type", "NVSystem"}}}},
        {"zc_ProjectPlanning_1", B().integer({"ID"}).text(planningSheetColumns(), 50).columns(), {}},
    };
}

/// Tables of the inventory module that the archive client reads: it counts warehouses of a department
/// and goods of a category before deleting either, and the settings window counts approved bills.
QVector<TableDef> inventoryTables() {
    // Inventory tables. CK and HP each have one index, on F1 and on hplbid. Inv_ItemList has none.
    return {
        {"CK",
         B().integer({"ID"}).text({"BH"}, 20).text({"MC"}, 50).integer({"F1"}).text({"BZ"}, 100).columns(),
         {{{}, {"F1"}}}},
        {"HP",
         B().integer({"ID"})
             .text({"BH"}, 20)
             .text({"MC", "GG"}, 50)
             .integer({"hplbid"})
             .text({"DW"}, 20)
             .columns(),
         {{{}, {"hplbid"}}}},
        {"Inv_ItemList", B().integer({"ID"}).text({"BillNo"}, 50).dateTime({"AuditDate"}).columns(), {}},
    };
}

} // namespace

// The tables are listed in this order: register, records, lists, staff, settings, inventory.
// createTables in DataFolder.cpp creates them in this order. Each call builds a new vector, unlike
// the cached archiveTables.
QVector<TableDef> registerTables() {
    QVector<TableDef> tables{zcItem()};
    tables += recordTables();
    tables += listTables();
    tables += staffTables();
    tables += settingTables();
    tables += inventoryTables();
    return tables;
}

const QVector<TableDef>& archiveTables() {
    // The vector is built once, on the first call, by static local initialisation, which the
    // language guarantees happens only once even across threads. Later calls return the same
    // reference, with rightsTables() appended after the register tables.
    static const QVector<TableDef> tables = registerTables() + rightsTables();
    return tables;
}

const QVector<TableDef>& systemTables() {
    // Act_NVSys has four text columns of size 50. AccountStore reads and writes exactly these four
    // columns. A valid account-set code is at most 50 characters, so the longest valid code fits
    // AccountNo, which is also the one indexed column.
    static const QVector<TableDef> tables{
        {"Act_NVSys",
         B().text({"CompanyCode", "AccountNo", "AccountName", "CompanyName"}, 50).columns(),
         {{{}, {"AccountNo"}}}},
    };
    return tables;
}

} // namespace nv
