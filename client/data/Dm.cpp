/*
 * Builds the client's data module in a fixed order. Each dataset is bound to the main connection
 * with its provider, packet size, SQL text and field definitions; then the data sources are linked
 * and the handlers installed; last, each dataset's edit formats are derived and it is closed. Two
 * kinds of computed column depend on other data: Yg's names are looked up in the open Bm and Yglb
 * lists, and ZC_Item's loan status comes from open loans that are read through a pooled dataset on
 * each open. Reconcile errors of six datasets go either to the update-error dialog or to the
 * refusal box.
 */
#include "Dm.h"

#include "DmFields.h"
#include "NumberFormats.h"
#include "ShortDate.h"

#include <algorithm>

namespace nv {

namespace {

// Set as the constructor's last step, so a module whose construction threw is never returned by
// instance().
TData* g_instance = nullptr;

// Rows fetched per request for most datasets; kAllRows (-1) fetches everything in one request.
constexpr int kPacketRows = 50;
constexpr int kAllRows = -1;

/// Binds a dataset to the module's main connection and a provider, with its packet size and SQL text.
void bind(ClientDataSet& dataSet, wire::RemoteConnection& connection, const char* provider, int packetRows,
          const QString& sql = QString()) {
    // Every dataset shares the single connection passed in, which is cn's remote connection.
    dataSet.setRemoteServer(&connection);
    dataSet.setProviderName(QString::fromLatin1(provider));
    dataSet.setPacketRecords(packetRows);
    dataSet.setCommandText(sql);
}

// Field definitions are added in the order of the list.
void declare(ClientDataSet& dataSet, const std::vector<FieldDef>& defs) {
    for (const FieldDef& def : defs)
        dataSet.addFieldDef(def);
}

/// The MC of the row of an open id/MC list (Bm, Yglb) whose ID is `id`, read without moving its cursor
/// (the rest of the list is fetched first, so that a long list finds its later rows too).
QString nameById(ClientDataSet& list, const QVariant& id) {
    // A closed list or a null id returns empty at once, without fetching.
    if (!list.active() || id.isNull())
        return QString();
    // Without this, rows beyond the packets fetched so far (50 rows each) would never be found.
    if (!list.allFetched())
        list.fetchAll();
    const Field* idField = list.findField(QStringLiteral("ID"));
    const Field* nameField = list.findField(QStringLiteral("MC"));
    if (!idField || !nameField)
        return QString();
    const qint64 wanted = id.toLongLong();
    // Scans rows by index through valueAt, which leaves the list's current row unchanged. The
    // first row with a matching non-null ID wins, and IDs compare as 64-bit integers.
    for (int row = 0; row < list.recordCount(); ++row) {
        const QVariant value = list.valueAt(row, idField->index());
        if (!value.isNull() && value.toLongLong() == wanted)
            return list.valueAt(row, nameField->index()).toString();
    }
    return QString();
}

} // namespace

// cn and CnBb are built in the initializer list, before bindDataSets takes cn's remote connection.
// Tmp is declared before m_pool, so it exists when the pool keeps its reference.
TData::TData(UpdateErrorDialog updateErrorDialog)
    : cn(QString::fromLatin1(wire::kMainObjectName), QString::fromLatin1(wire::kMainObjectGuid)),
      CnBb(QString::fromLatin1(wire::kReportObjectName), QString::fromLatin1(wire::kReportObjectGuid)),
      m_updateErrorDialog(std::move(updateErrorDialog)) {
    // Datasets are bound before sources link to them and handlers attach. DataModuleCreate runs
    // after that, with the handlers already in place.
    bindDataSets();
    bindDataSources();
    installHandlers();
    DataModuleCreate();
    g_instance = this;
}

TData::~TData() {
    // A later module may have taken g_instance; only this module's own entry is cleared.
    if (g_instance == this)
        g_instance = nullptr;
}

TData* TData::instance() {
    return g_instance;
}

void TData::bindDataSets() {
    wire::RemoteConnection& c = cn.remote();
    // General datasets: the caller sets the SQL text.
    bind(Tmp, c, "pTmp", kAllRows);
    bind(Tmpf, c, "pTmpf", kPacketRows);
    bind(Tmpl, c, "pTmpl", kPacketRows);
    bind(cdsQryPub, c, "pQryPub", kPacketRows);
    bind(cdsPub, c, "pPub", kPacketRows);
    bind(cdsLookUp, c, "pTmp", kPacketRows);
    declare(cdsLookUp, dmfields::lookUp());
    bind(cdsSingletem, c, "pProject", kPacketRows);

    // Archive datasets.
    bind(ZC_Item, c, "pZC_Item", kPacketRows, QStringLiteral("select * from zc_item"));
    // ZC_Item gets only the loan-status field here; its other fields come from the server.
    ZC_Item.addFieldDef(LoanStatusIndex::statusField());
    bind(ZC_JieChu, c, "pZC_JieChu", kPacketRows, QStringLiteral("select * from zc_jc"));
    declare(ZC_JieChu, dmfields::lending());
    // "where 1=2" matches no row, so opening ZC_gh gives its columns with no data.
    bind(ZC_gh, c, "pZC_Gh", kPacketRows, QStringLiteral("select * from zc_gh where 1=2 "));
    declare(ZC_gh, dmfields::returns());
    bind(ZC_Move, c, "pZC_Move", kPacketRows, QStringLiteral("select * from zc_zy"));
    declare(ZC_Move, dmfields::moves());
    bind(ZC_Change, c, "pZC_Change", kPacketRows, QStringLiteral("select * from zc_bg "));
    declare(ZC_Change, dmfields::changes());
    bind(ZC_Clear, c, "pZC_Clear", kPacketRows, QStringLiteral("select * from zc_ql"));
    declare(ZC_Clear, dmfields::clearances());
    bind(ZC_wx, c, "pZC_wx", kPacketRows, QStringLiteral("select * from zc_wx"));
    declare(ZC_wx, dmfields::repairs());
    bind(ZC_Print, c, "pZC_Print", kPacketRows, QStringLiteral("select * from zc_item"));
    bind(ZC_Tree, c, "pZC_Tree", kPacketRows);

    // Users, organisation and settings; "designed" datasets send no SQL of their own.
    bind(AppUser, c, "pAppUser", kPacketRows, QStringLiteral("select * from AppUser"));
    declare(AppUser, dmfields::users());
    bind(AppUserGroup, c, "pAppUserGroup", kPacketRows);
    declare(AppUserGroup, dmfields::userGroups());
    bind(AppGroupDesktopClass, c, "pAppGroupDesktopClass", kPacketRows,
         QStringLiteral("select * from AppGroupDesktopClass"));
    declare(AppGroupDesktopClass, dmfields::desktopClasses());
    // The menu is fetched whole, in mIndex order, so every row is there for the indented captions.
    bind(AppMenu, c, "pAppMenu", kAllRows, QStringLiteral("select * from AppMenu order by mIndex"));
    // The caption handler belongs to the field's declaration, so windows that clear the dataset's
    // events keep the indented captions.
    std::vector<FieldDef> menuFields = dmfields::menus();
    // The field name is matched ignoring case, so "MCAPTION" is found too.
    for (FieldDef& def : menuFields)
        if (def.name.compare(QLatin1String("mCaption"), Qt::CaseInsensitive) == 0)
            def.onGetText = &TData::AppMenumCaptionGetText;
    declare(AppMenu, menuFields);
    bind(AppLog, c, "pAppLog", kPacketRows);
    declare(AppLog, dmfields::usageLog());
    bind(AppSelect, c, "pAppSelect", kPacketRows);
    declare(AppSelect, dmfields::selections());
    bind(Bm, c, "pBm", kPacketRows);
    declare(Bm, dmfields::departments());
    bind(Yglb, c, "pYglb", kPacketRows);
    declare(Yglb, dmfields::employeeClasses());
    bind(Yg, c, "pYg", kPacketRows);
    declare(Yg, dmfields::employees());
    bind(Yg_Pict, c, "pYg_Pict", kPacketRows);
    declare(Yg_Pict, dmfields::photos());
    bind(CompanyInfo, c, "pCompanyInfo", kPacketRows);
    declare(CompanyInfo, dmfields::companyInfo());
    bind(TableColumns, c, "pTableColumns", kPacketRows);
    declare(TableColumns, dmfields::tableColumns());
}

void TData::bindDataSources() {
    const std::pair<DataSource*, ClientDataSet*> links[] = {
        {&DSItem, &ZC_Item},
        {&DSJieChu, &ZC_JieChu},
        {&DSgh, &ZC_gh},
        {&DSMove, &ZC_Move},
        {&DSChange, &ZC_Change},
        {&DSClear, &ZC_Clear},
        {&DSwx, &ZC_wx},
        {&DSPrint, &ZC_Print},
        {&DSTree, &ZC_Tree},
        {&sAppUser, &AppUser},
        {&sAppUserGroup, &AppUserGroup},
        {&sAppGroupDesktopClass, &AppGroupDesktopClass},
        {&sAppMenu, &AppMenu},
        {&sAppLog, &AppLog},
        {&sAppSelect, &AppSelect},
        {&sBm, &Bm},
        {&sYglb, &Yglb},
        {&sYg, &Yg},
        {&sCompanyInfo, &CompanyInfo},
        {&sTableColumns, &TableColumns},
    };
    // sEditTable is not in this list and stays without a dataset.
    for (const auto& [source, dataSet] : links)
        source->setDataSet(dataSet);
}

void TData::installHandlers() {
    // Yg's computed names come from Bm and Yglb: when either list opens, the names Yg shows are
    // looked up again.
    const DataSetEvents::Handler refreshEmployeeNames = [this](ClientDataSet&) { Yg.refreshCalcFields(); };
    // Both lists share one handler object; opening either one recomputes all of Yg's calculated
    // fields.
    Bm.events().afterOpen = refreshEmployeeNames;
    Yglb.events().afterOpen = refreshEmployeeNames;
    Yg.events().onCalcFields = [this](ClientDataSet& dataSet) { YgCalcFields(dataSet); };
    Yg.events().onReconcileError = [this](ClientDataSet& dataSet, const QString& message, UpdateKind kind) {
        return YgReconcileError(dataSet, message, kind);
    };
    CompanyInfo.events().onReconcileError = [this](ClientDataSet& dataSet, const QString& message,
                                                   UpdateKind kind) {
        return CompanyInfoReconcileError(dataSet, message, kind);
    };
    Yg_Pict.events().onReconcileError = [this](ClientDataSet& dataSet, const QString& message,
                                               UpdateKind kind) {
        return Yg_PictReconcileError(dataSet, message, kind);
    };
    // The open loans are reloaded before the refresh so that cJcZt uses the new set. PooledDataSet
    // closes the borrowed dataset when the lambda ends, also if load throws.
    ZC_Item.events().afterOpen = [this](ClientDataSet&) {
        PooledDataSet loans(*this);
        m_openLoans.load(loans.open(LoanStatusIndex::openLoansSql()));
        ZC_Item.refreshCalcFields();
    };
    ZC_Item.events().onCalcFields = [this](ClientDataSet& dataSet) { ZC_ItemCalcFields(dataSet); };
    ZC_Item.events().onReconcileError = [this](ClientDataSet& dataSet, const QString& message,
                                               UpdateKind kind) {
        return ZC_ItemReconcileError(dataSet, message, kind);
    };
    ZC_JieChu.events().onReconcileError = [this](ClientDataSet& dataSet, const QString& message,
                                                 UpdateKind kind) {
        return ZC_JieChuReconcileError(dataSet, message, kind);
    };
    ZC_gh.events().onReconcileError = [this](ClientDataSet& dataSet, const QString& message,
                                             UpdateKind kind) {
        return ZC_ghReconcileError(dataSet, message, kind);
    };
}

void TData::DataModuleCreate() {
    // Dates read and print as yyyy-MM-dd inside the program; the system's settings stay untouched.
    SetShortDateFormat();
    // Each dataset is closed after its edit formats are derived, so the module starts with no
    // dataset open.
    for (ClientDataSet* dataSet : dataSets()) {
        DeriveEditFormats(*dataSet);
        dataSet->close();
    }
}

// A new vector on each call, in declaration order; the pool's datasets are not included.
std::vector<ClientDataSet*> TData::dataSets() {
    return {&Tmp,
            &Tmpf,
            &Tmpl,
            &cdsQryPub,
            &cdsPub,
            &cdsLookUp,
            &cdsSingletem,
            &ZC_Item,
            &ZC_JieChu,
            &ZC_gh,
            &ZC_Move,
            &ZC_Change,
            &ZC_Clear,
            &ZC_wx,
            &ZC_Print,
            &ZC_Tree,
            &AppUser,
            &AppUserGroup,
            &AppGroupDesktopClass,
            &AppMenu,
            &AppLog,
            &AppSelect,
            &Bm,
            &Yglb,
            &Yg,
            &Yg_Pict,
            &CompanyInfo,
            &TableColumns};
}

QString TData::indentedMenuCaption(const QString& caption, qint64 level) {
    // The level is clamped to 0..50, so a negative level gives no indent. Level 2 with "Files"
    // gives 8 blanks + "Files" = 13 characters. Level 13 gives 52 blanks, cut to 50, and the
    // caption is lost.
    const qsizetype blanks = 4 * std::clamp<qint64>(level, 0, 50);
    return (QString(blanks, QLatin1Char(' ')) + caption).left(50);
}

QString TData::AppMenumCaptionGetText(const Field& field, bool /*displayText*/) {
    // Without an mLevel field the caption shows unindented; displayText is ignored.
    const Field* level = field.dataSet().findField(QStringLiteral("mLevel"));
    return indentedMenuCaption(field.asString(), level ? level->asInteger() : 0);
}

ReconcileAction TData::showUpdateError(ClientDataSet& dataSet, const QString& message, UpdateKind kind) {
    // With no dialog set, each failed row is aborted.
    if (!m_updateErrorDialog)
        return ReconcileAction::Abort; // as if the dialog were closed without confirming
    return m_updateErrorDialog(dataSet, message, kind);
}

ReconcileAction TData::YgReconcileError(ClientDataSet& dataSet, const QString& message, UpdateKind kind) {
    return showUpdateError(dataSet, message, kind);
}

ReconcileAction TData::CompanyInfoReconcileError(ClientDataSet& dataSet, const QString& message,
                                                 UpdateKind kind) {
    return showUpdateError(dataSet, message, kind);
}

ReconcileAction TData::Yg_PictReconcileError(ClientDataSet& dataSet, const QString& message,
                                             UpdateKind kind) {
    return showUpdateError(dataSet, message, kind);
}

ReconcileAction TData::showRefusal(const QString& message) {
    // Skip is returned whether or not a box is set, so the row stays pending in either case.
    if (m_refusedChangeBox)
        m_refusedChangeBox(message);
    return ReconcileAction::Skip;
}

ReconcileAction TData::ZC_ItemReconcileError(ClientDataSet&, const QString& message, UpdateKind) {
    return showRefusal(message);
}

ReconcileAction TData::ZC_JieChuReconcileError(ClientDataSet&, const QString& message, UpdateKind) {
    return showRefusal(message);
}

ReconcileAction TData::ZC_ghReconcileError(ClientDataSet&, const QString& message, UpdateKind) {
    return showRefusal(message);
}

void TData::ZC_ItemCalcFields(ClientDataSet& dataSet) {
    // Without an ItemNO field the status is empty; without a cJcZt field nothing is written.
    const Field* number = dataSet.findField(QStringLiteral("ItemNO"));
    if (Field* status = dataSet.findField(QStringLiteral("cJcZt")))
        status->setValue(number ? m_openLoans.statusOf(number->asString()) : QString());
}

void TData::YgCalcFields(ClientDataSet& dataSet) {
    // Each name is written only when its field exists, and is empty when its id field is missing
    // or nameById finds nothing.
    const Field* department = dataSet.findField(QStringLiteral("BMID"));
    const Field* employeeClass = dataSet.findField(QStringLiteral("YGLBID"));
    if (Field* name = dataSet.findField(QStringLiteral("cBMMC")))
        name->setValue(department ? nameById(Bm, department->value()) : QString());
    if (Field* name = dataSet.findField(QStringLiteral("cYGLBMC")))
        name->setValue(employeeClass ? nameById(Yglb, employeeClass->value()) : QString());
}

} // namespace nv
