#pragma once

#include "DataSetPool.h"
#include "LoanStatus.h"
#include "SocketConnection.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

#include <functional>
#include <vector>

namespace nv {

/// The client's data module: the connections to the server and the remote datasets through which the
/// windows read and write the account set's data, with their data sources and handlers. Created once
/// by the start-up sequence before the server address is known; every dataset is closed at creation
/// and bound to `cn`. Reachable process-wide through instance(); code that can be tested receives a
/// TData& instead. Used from the user-interface thread only.
class TData {
public:
    /// Shows the standard update-error dialog for a failed row of a change set and returns the action
    /// chosen there (Abort when the dialog is closed without confirming).
    using UpdateErrorDialog = std::function<ReconcileAction(ClientDataSet&, const QString&, UpdateKind)>;

    /// Creates the module (DataModuleCreate). `updateErrorDialog` is what the reconcile handlers of
    /// Yg, CompanyInfo and Yg_Pict show; the program passes the widgets' showUpdateErrorDialog.
    explicit TData(UpdateErrorDialog updateErrorDialog = {});
    ~TData();
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;

    /// The module created last and still alive, or null.
    static TData* instance();

    void setUpdateErrorDialog(UpdateErrorDialog dialog) { m_updateErrorDialog = std::move(dialog); }

    /// Shows the server's reason for a refused change in the standard error box; what the reconcile
    /// handlers of ZC_Item, ZC_JieChu and ZC_gh call. The program passes the widgets' standard error box.
    using RefusedChangeBox = std::function<void(const QString& message)>;
    void setRefusedChangeBox(RefusedChangeBox box) { m_refusedChangeBox = std::move(box); }

    // ---- Connections ----------------------------------------------------------------------------------
    /// The main object "Zorbat.datas": every remote dataset uses it. Host and port are set by start-up.
    SocketConnection cn;
    /// The report object "Zorbat.DatasBb": no dataset uses it; the main window disconnects it at the end.
    SocketConnection CnBb;

    // ---- General datasets (the caller sets the SQL text before each open or execute) -------------------
    ClientDataSet Tmp{QStringLiteral("Tmp")};
    ClientDataSet Tmpf{QStringLiteral("Tmpf")};
    ClientDataSet Tmpl{QStringLiteral("Tmpl")};
    ClientDataSet cdsQryPub{QStringLiteral("cdsQryPub")};
    ClientDataSet cdsPub{QStringLiteral("cdsPub")};
    ClientDataSet cdsLookUp{QStringLiteral("cdsLookUp")};
    ClientDataSet cdsSingletem{QStringLiteral("cdsSingletem")};

    // ---- Archive datasets --------------------------------------------------------------------------
    ClientDataSet ZC_Item{QStringLiteral("ZC_Item")};
    ClientDataSet ZC_JieChu{QStringLiteral("ZC_JieChu")};
    ClientDataSet ZC_gh{QStringLiteral("ZC_gh")};
    ClientDataSet ZC_Move{QStringLiteral("ZC_Move")};
    ClientDataSet ZC_Change{QStringLiteral("ZC_Change")};
    ClientDataSet ZC_Clear{QStringLiteral("ZC_Clear")};
    ClientDataSet ZC_wx{QStringLiteral("ZC_wx")};
    ClientDataSet ZC_Print{QStringLiteral("ZC_Print")};
    ClientDataSet ZC_Tree{QStringLiteral("ZC_Tree")};

    // ---- Users, organisation and settings ------------------------------------------------------------
    ClientDataSet AppUser{QStringLiteral("AppUser")};
    ClientDataSet AppUserGroup{QStringLiteral("AppUserGroup")};
    ClientDataSet AppGroupDesktopClass{QStringLiteral("AppGroupDesktopClass")};
    ClientDataSet AppMenu{QStringLiteral("AppMenu")};
    ClientDataSet AppLog{QStringLiteral("AppLog")};
    ClientDataSet AppSelect{QStringLiteral("AppSelect")};
    ClientDataSet Bm{QStringLiteral("Bm")};
    ClientDataSet Yglb{QStringLiteral("Yglb")};
    ClientDataSet Yg{QStringLiteral("Yg")};
    ClientDataSet Yg_Pict{QStringLiteral("Yg_Pict")};
    ClientDataSet CompanyInfo{QStringLiteral("CompanyInfo")};
    ClientDataSet TableColumns{QStringLiteral("TableColumns")};

    // ---- Data sources ----------------------------------------------------------------------------------
    DataSource DSItem, DSJieChu, DSgh, DSMove, DSChange, DSClear, DSwx, DSPrint, DSTree;
    /// No dataset of its own: the record editor attaches the dataset it edits.
    DataSource sEditTable;
    DataSource sAppUser, sAppUserGroup, sAppGroupDesktopClass, sAppMenu, sAppLog, sAppSelect;
    DataSource sBm, sYglb, sYg, sCompanyInfo, sTableColumns;

    /// Every dataset of the module (not the pooled ones), in declaration order.
    std::vector<ClientDataSet*> dataSets();
    /// The pool of temporary datasets on Tmp's connection and provider.
    DataSetPool& pool() { return m_pool; }

    // ---- Handlers -------------------------------------------------------------------------------------
    /// Display text of AppMenu.mCaption: four blanks per level of mLevel, then the caption, cut to 50
    /// characters. Part of mCaption's field definition, so it stays when AppMenu's events are cleared.
    static QString AppMenumCaptionGetText(const Field& field, bool displayText);
    /// The indented caption itself (what AppMenumCaptionGetText shows for a row).
    static QString indentedMenuCaption(const QString& caption, qint64 level);
    /// Reconcile handlers: show the update-error dialog and return the action chosen there.
    ReconcileAction YgReconcileError(ClientDataSet& dataSet, const QString& message, UpdateKind kind);
    ReconcileAction CompanyInfoReconcileError(ClientDataSet& dataSet, const QString& message,
                                              UpdateKind kind);
    ReconcileAction Yg_PictReconcileError(ClientDataSet& dataSet, const QString& message, UpdateKind kind);
    /// Reconcile handlers of the register, the loans and the returns: a refused change is never
    /// silent. They show the server's text and leave the row pending (Skip); the window that applied
    /// decides whether to keep the change for another try or discard it.
    ReconcileAction ZC_ItemReconcileError(ClientDataSet& dataSet, const QString& message, UpdateKind kind);
    ReconcileAction ZC_JieChuReconcileError(ClientDataSet& dataSet, const QString& message, UpdateKind kind);
    ReconcileAction ZC_ghReconcileError(ClientDataSet& dataSet, const QString& message, UpdateKind kind);
    /// The register's status column cJcZt: whether the item is out, to whom and until when. The open
    /// loans are read again whenever ZC_Item opens (its afterOpen handler).
    void ZC_ItemCalcFields(ClientDataSet& dataSet);
    const LoanStatusIndex& openLoans() const { return m_openLoans; }
    /// Local computed fields of Yg: cBMMC, the name of the department BMID in Bm, and cYGLBMC, the name of
    /// the employee class YGLBID in Yglb (empty while those datasets are closed or hold no such row).
    /// Computed again whenever Bm or Yglb opens (their afterOpen handlers).
    void YgCalcFields(ClientDataSet& dataSet);

private:
    void DataModuleCreate();
    void bindDataSets();
    void bindDataSources();
    void installHandlers();
    ReconcileAction showUpdateError(ClientDataSet& dataSet, const QString& message, UpdateKind kind);

    ReconcileAction showRefusal(const QString& message);

    UpdateErrorDialog m_updateErrorDialog;
    LoanStatusIndex m_openLoans;
    RefusedChangeBox m_refusedChangeBox;
    DataSetPool m_pool{Tmp};
};

} // namespace nv
