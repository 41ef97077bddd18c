/*
 * Holds the fixed table of providers the server serves, and the lookups over it. Each ProviderDef
 * couples a provider name with its client component, its designed SQL and the columns that locate
 * and write its rows. Provider reads designedSql, fixedSql and declared when it opens or runs a
 * query. The main and report lists are built once, on first call, into function-local statics, so
 * the references and element pointers handed out stay valid for the rest of the run. Separate name
 * lists hold providers that have no definition here, and none of those names appears in the
 * definition lists.
 */
#include "ProviderCatalogue.h"

namespace nv {

namespace {

using Mode = UpdateMode;

/// Every column of zc_item but the remark BZ, in table order: what the print query delivers.
QStringList printColumns() {
    // The 24 named columns come first; the 21 generated ones and Area follow, giving 46 names in
    // all. pZC_Print passes this list as declared, so its open fails with fieldNotFound when
    // zc_item lacks any of them, matched without regard to case.
    QStringList columns{"ItemNO",      "ItemName",    "GG",         "ItemType", "Config",   "InterNetNo",
                        "CompanyPro",  "CompanyDate", "IncType",    "Depart",   "Use",      "BgEmpoyee",
                        "AccountDate", "Qty",         "Unit",       "Price",    "OldValue", "Ljzj",
                        "OnlyValue",   "Onlyzl",      "zjFunction", "UseYear",  "DjDate",   "DjEmpoyee"};
    // Appends seven numbered columns for each prefix in turn: S_zdy1 to S_zdy7, then F_zdy1 to
    // F_zdy7, then D_zdy1 to D_zdy7.
    for (const char* prefix : {"S_zdy", "F_zdy", "D_zdy"})
        for (int i = 1; i <= 7; ++i)
            columns.append(QString::fromLatin1(prefix) + QString::number(i));
    // Area comes after the 21 numbered columns, so it is the last column the print query delivers.
    columns.append(QStringLiteral("Area"));
    return columns;
}

/// The employee list: every column of YG with the department's and the class's names and the display
/// texts of the pay method and the two flags.
const char* const kEmployeeListSql =
    "select Y.*, C.MC as aBMMC, L.MC as aYGLBMC, iif(Y.YWYBZ, '是', '否') as aYWYBZ, "
    "switch(Y.JSFF=1, '月薪', Y.JSFF=2, '计件') as aJSFF, iif(Y.LZ, '是', '否') as aLZ\r\n"
    "from (YG Y left join BM C on Y.BMID = C.ID) left join YGLB L on Y.YGLBID = L.ID\r\n"
    "order by Y.BH";

// clang-format off
/// The providers of the archive client. A provider without locating columns locates by every column of
/// the base table in its result; one without designed SQL serves only the text its client sends.
/// Providers whose rows people edit locate a changed row by its key plus the values, as first read, of
/// the columns that changed: when two clerks change the same column from the same value, the second
/// gets "Record not found or changed by another user" instead of silently overwriting the first.
QVector<ProviderDef> buildMainProviders() {
    // Fields left out of an entry keep ProviderDef's defaults. Entries that give only a name and a
    // component have no designed SQL: their text stays empty until a request sends one, and an
    // open without text fails. dspAccounts is the only fixedSql entry, so its client may resend
    // the designed text but no other. pZC_Gh's condition 1=2 never holds, so opening it yields its
    // columns and no rows. pBm's declared list narrows its result to those seven columns, in that
    // order.
    return {
        {.name = "dspAccounts", .component = "adsAccounts", .designedSql = "select * from Act_NVSys",
         .database = ProviderDatabase::System, .fixedSql = true},
        {.name = "pTmp", .component = "Tmp"},
        {.name = "pTmpf", .component = "Tmpf"},
        {.name = "pTmpl", .component = "Tmpl"},
        {.name = "pQryPub", .component = "QryPub"},
        {.name = "pPub", .component = "pub"},
        // The password hash is written by the ChangePassword operation only, never through a change set.
        {.name = "pAppUser", .component = "AppUser", .designedSql = "select * from appuser",
         .mode = Mode::Changed, .keys = {"ID"}, .notWritten = {"uPwdHash"}},
        {.name = "pAppUserGroup", .component = "AppUserGroup",
         .designedSql = "select a.*,b.mc from AppUserGroup a,bm b where a.bmid=b.id",
         .mode = Mode::Changed, .locating = {"gName"}, .notWritten = {"mc"}},
        {.name = "pAppGroupDesktopClass", .component = "AppGroupDesktopClass",
         .designedSql = "select * from AppGroupDesktopClass", .mode = Mode::Changed, .locating = {"gName", "cName"}},
        {.name = "pAppMenu", .component = "AppMenu", .designedSql = "select * from AppMenu"},
        {.name = "pAppLog", .component = "AppLog", .designedSql = "select * from AppLog order by RQ desc,uName,SJ",
         .mode = Mode::KeyOnly},
        {.name = "pAppSelect", .component = "AppSelect", .designedSql = "select * from Appselect",
         .locating = {"DATASET", "FIELDNAME", "AUTOUPDATE", "DefaultRow"}, .keys = {"DATASET", "FIELDNAME"}},
        {.name = "pBm", .component = "Bm",
         .designedSql = "SELECT A.MC  AS ParentName, B.*\r\nFROM  BM AS B LEFT JOIN  BM AS A ON B.ParentCode=A.ID",
         .mode = Mode::Changed, .locating = {"ID"}, .notWritten = {"ParentName"},
         .declared = {"ID", "MC", "ParentCode", "ZT", "S1", "S2", "ParentName"}},
        {.name = "pYg", .component = "Yg", .designedSql = QString::fromUtf8(kEmployeeListSql),
         .mode = Mode::Changed, .locating = {"ID"}, .notWritten = {"aBMMC", "aYGLBMC", "aJSFF", "aYWYBZ", "aLZ"}},
        {.name = "pYglb", .component = "Yglb", .designedSql = "select * from YGLB",
         .mode = Mode::Changed, .locating = {"ID"}},
        {.name = "pYg_Pict", .component = "Yg_Pict", .designedSql = "select * from yg_pict",
         .mode = Mode::Changed, .locating = {"ID"}},
        {.name = "pItemType", .component = "ItemType",
         .designedSql = "SELECT A.TypeName AS ParentName, B.*\r\n"
                        "FROM Pub_ItemType AS B LEFT JOIN Pub_ItemType AS A ON B.ParentCode=A.ItemType",
         .mode = Mode::Changed, .locating = {"ItemType"}, .notWritten = {"ParentName"}},
        {.name = "pPub_Project", .component = "Pub_Project",
         .designedSql = "SELECT A.TypeName AS ParentName, B.*\r\n"
                        "FROM Pub_Project AS B LEFT JOIN Pub_Project AS A ON B.ParentCode=A.ItemType",
         .mode = Mode::Changed, .locating = {"ItemType"}, .notWritten = {"ParentName"}},
        {.name = "pProject", .component = "adsProject", .designedSql = "select * from project",
         .mode = Mode::Changed, .locating = {"id", "Flag"}},
        {.name = "pCompanyInfo", .component = "CompanyInfo", .designedSql = "select * from CompanyInfo",
         .mode = Mode::Changed, .locating = {"fAccountID"}},
        {.name = "pTableColumns", .component = "adsTableColumns", .designedSql = "select * from TableColumns",
         .mode = Mode::Changed, .locating = {"ID"}},
        {.name = "pZC_Item", .component = "ZC_Item", .designedSql = "select * from zc_item",
         .mode = Mode::Changed, .locating = {"ItemNO"}},
        {.name = "pZC_Print", .component = "ZC_Print", .designedSql = "select * from zc_item",
         .mode = Mode::Changed, .locating = {"ItemNO"}, .declared = printColumns()},
        {.name = "pZC_JieChu", .component = "ZC_JieChu", .designedSql = "select * from zc_jc",
         .mode = Mode::Changed, .locating = {"BillNo"}},
        {.name = "pZC_Gh", .component = "ZC_Gh", .designedSql = "select * from zc_gh where 1=2",
         .mode = Mode::Changed, .locating = {"BillNo"}},
        {.name = "pZC_Move", .component = "ZC_Move", .designedSql = "select * from zc_zy",
         .mode = Mode::Changed, .locating = {"BillNo"}},
        {.name = "pZC_Change", .component = "ZC_Change", .designedSql = "select * from zc_bg",
         .mode = Mode::Changed, .locating = {"bh"}},
        {.name = "pZC_Clear", .component = "ZC_Clear", .designedSql = "select * from zc_ql",
         .mode = Mode::Changed, .locating = {"BillNO"}},
        {.name = "pZC_wx", .component = "ZC_wx", .designedSql = "select * from zc_wx",
         .mode = Mode::Changed, .locating = {"BillNo"}},
        {.name = "pZC_Project", .component = "ZC_Project", .designedSql = "select * from zc_ItemType",
         .mode = Mode::Changed, .locating = {"id"}},
        {.name = "pZC_Tree", .component = "ZC_Tree"},
    };
}
// clang-format on

} // namespace

// Built on the first call and kept for the whole run, so the returned reference, and the pointers
// findProvider() returns into it, stay valid. A function-local static is initialized once, even
// when threads call this at the same time.
const QVector<ProviderDef>& mainObjectProviders() {
    static const QVector<ProviderDef> providers = buildMainProviders();
    return providers;
}

// One entry, with neither designed SQL nor fixedSql. Every open must carry its own text, and
// execute() accepts any command text for it.
const QVector<ProviderDef>& reportObjectProviders() {
    // The generic report query: the client always sends its SQL.
    static const QVector<ProviderDef> providers{{.name = "pBbPub", .component = "adoPub"}};
    return providers;
}

// Names only, with no ProviderDef. None of them appears in mainObjectProviders(), so
// findProvider() over that list returns null for each of them.
const QStringList& unavailableMainObjectProviders() {
    static const QStringList names{"pDq",
                                   "pKh",
                                   "pGys",
                                   "pZh",
                                   "pSfkfs",
                                   "pSrzclb",
                                   "pCk",
                                   "pHplb",
                                   "pCyjsdw",
                                   "pHphsff",
                                   "pHp",
                                   "pQtkcbdlx",
                                   "pHpCkXx",
                                   "pHpSjXx",
                                   "pHpkc",
                                   "pHpsj",
                                   "pCgddzb",
                                   "pCgdd",
                                   "pCgshzb",
                                   "pCgsh",
                                   "pCgddHelp",
                                   "pCgfkzb",
                                   "pCgfk",
                                   "pCgthzb",
                                   "pCgth",
                                   "pXsddzb",
                                   "pXsdd",
                                   "pXskdzb",
                                   "pXskd",
                                   "pXsddHelp",
                                   "pXsskzb",
                                   "pXssk",
                                   "pXsthzb",
                                   "pXsth",
                                   "pLl",
                                   "pLlzb",
                                   "pTl",
                                   "pTlzb",
                                   "pCpjc",
                                   "pCpjczb",
                                   "pKcpd",
                                   "pKcpdzb",
                                   "pChtj",
                                   "pChtjzb",
                                   "pCkdb",
                                   "pCkdbzb",
                                   "pQtkcbd",
                                   "pQtkcbdzb",
                                   "pFykzzb",
                                   "pFykz",
                                   "pQtsrzb",
                                   "pQtsr",
                                   "pYhckqk",
                                   "pXskdHelp",
                                   "pCgshHelp",
                                   "pThgc",
                                   "pSjzl",
                                   "pSC_scjhZB",
                                   "pSC_scjh",
                                   "pSC_wlxqjhZB",
                                   "pSC_wlxqjh",
                                   "pSC_cgjhZB",
                                   "pSC_cgjh",
                                   "pCj",
                                   "pSC_Bomzb",
                                   "pSC_Bom",
                                   "pSC_ProduceOrderZB",
                                   "pSC_ProduceOrder",
                                   "pXiaoqu",
                                   "pZHTS",
                                   "pClientRoom",
                                   "pPublicSet",
                                   "pCarPos",
                                   "pGoods",
                                   "pCltCarPos",
                                   "pCltFyRec",
                                   "pCltFkRec",
                                   "pWy_ZHBX",
                                   "pWy_ZHBXzb",
                                   "pCltSearch",
                                   "pWy_SBWX",
                                   "pWy_SBWXzb",
                                   "pWy_Project",
                                   "pRs_Contract",
                                   "pRs_PX",
                                   "pRs_KH",
                                   "pRs_DD",
                                   "pRs_JC",
                                   "pRs_TX",
                                   "pGz_Item",
                                   "pGz_Monthzb",
                                   "pGz_Month",
                                   "pSC_WtjgZB",
                                   "pSC_Wtjg",
                                   "pZC_ProjectPlanning_1",
                                   "pOa_Leave",
                                   "pOa_Overtime",
                                   "pOa_House",
                                   "pOa_Keys",
                                   "pOa_Linkman",
                                   "pOa_Visit",
                                   "pOa_Pass",
                                   "pGz_GZong",
                                   "pGz_GXu",
                                   "pGz_JJGZ",
                                   "pLskd",
                                   "pLskdzb",
                                   "pVIP",
                                   "pVipD"};
    return names;
}

// The report counterpart. None of these names appears in reportObjectProviders(), which serves
// only pBbPub.
const QStringList& unavailableReportObjectProviders() {
    static const QStringList names{
        "pKhXsHz",   "pKhXsMx",   "pHpXsHz",   "pHpXsMx",   "pYwyXsHz",  "pYwyXsMx", "pDqXsHz",  "pDqXsMx",
        "pHplbXsHz", "pHplbXsMx", "pHpXsMlHz", "pHpXsMlMx", "pXsMlAdjs", "pYwyYjtj", "pXsddQk",  "pXsMsdj",
        "pXsMlNb",   "pXsMlNbMx", "pGysGhHz",  "pGysGhMx",  "pHpCgHz",   "pHpCgMx",  "pYwyCgHz", "pYwyCgMx",
        "pCgddQk",   "pCgMfDj",   "pCkkcHz",   "pCkkcMx",   "pHpCwb",    "pYskZb",   "pYskZlfx", "pYfkZb",
        "pYfkZlfx",  "pYskMx",    "pYfkMx",    "pYskZlMx",  "pYfkZlMx",  "pFxt",     "pRqLsz",   "pGysLsz",
        "pKhLsz",    "pSzLsz",    "pCkLsz",    "pSzHz",     "pXjyhHz",   "pYyqkHz",  "pSzMx",    "pXjyhMx",
        "pYylrb",    "pJdqYsk",   "pCqYsk",    "pJdqYfk",   "pCqYfk"};
    return names;
}

// Walks the list in order and returns the first definition whose name matches. The pointer points
// at the element inside the list passed in, so it lives exactly as long as that list.
const ProviderDef* findProvider(const QVector<ProviderDef>& providers, const QString& name) {
    // The comparison ignores case, so "PZC_ITEM" finds pZC_Item.
    for (const ProviderDef& def : providers)
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            return &def;
    // Returns null when no name matches, including for an empty name, because every listed name
    // has text.
    return nullptr;
}

// The same search, but by client component: "adsproject" finds pProject, whose name differs from
// its component.
const ProviderDef* findProviderByComponent(const QVector<ProviderDef>& providers, const QString& component) {
    for (const ProviderDef& def : providers)
        if (def.component.compare(component, Qt::CaseInsensitive) == 0)
            return &def;
    // Returns null when no component matches, and callers must check for it before use.
    return nullptr;
}

} // namespace nv
