#pragma once

#include "TreeRules.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

#include <QDialog>
#include <functional>

class QAction;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;

namespace nv {

class DBEdit;
class DBGridEh;
class TData;
class TstDBTree;
struct SessionInfo;

/// The base of the tree maintenance windows: a tree of the records on the left, on the right the list
/// page "列表" (a read-only grid) and the detail page "详细资料" (the descendant's edits), all over one
/// dataset bound to dsMast, and a tool bar of record actions. Every successful post or delete is sent
/// to the server at once and mirrored into the tree through its hooks.
class TTreeModelFrm : public QDialog {
    Q_OBJECT

public:
    TTreeModelFrm(TData& data, SessionInfo& session, QWidget* parent = nullptr);
    ~TTreeModelFrm() override;

    // ---- Controls ---------------------------------------------------------------------------------
    QToolBar* ToolBar1 = nullptr;
    QAction *acModify = nullptr, *acInsert = nullptr, *acSave = nullptr, *asCancelDS = nullptr;
    QAction *acDelete = nullptr, *acSearch = nullptr, *acAll = nullptr, *acPrint = nullptr;
    QAction *acExport = nullptr, *acReturn = nullptr, *acPrior = nullptr, *acNext = nullptr;
    QToolButton *btnInsert = nullptr, *btnExport = nullptr;
    TstDBTree* stDBTree1 = nullptr;
    QTabWidget* RzPageTree = nullptr;
    QWidget* TabSheetList = nullptr;
    QWidget* TabSheetDetail = nullptr;
    DBGridEh* DBGrid1 = nullptr;
    DataSource dsMast;

    /// The dataset dsMast shows (null before the descendant binds it).
    ClientDataSet* master() const { return dsMast.dataSet(); }

    // ---- Virtual operations -------------------------------------------------------------------------
    /// What a caller may read after the window closed (empty in the base).
    virtual QString GetSearchModalValue() { return m_searchModalValue; }
    /// Moves dsMast to the record of the selected node.
    virtual void LocateSelected();
    virtual void hook() {}
    /// Whether the current record may go (after the children check, before the question): the
    /// descendants check references to it.
    virtual bool CanDeleteCurrent() { return true; }

    // ---- Actions ------------------------------------------------------------------------------------
    void acInsertExecute();
    void acModifyExecute();
    void acSaveExecute();
    void asCancelDSExecute();
    /// "删除": refused while the node has children (before any question), then CanDeleteCurrent, then
    /// the question, then the delete, sent at once.
    void acDeleteExecute();
    void acPriorExecute();
    void acSearchExecute();
    void acAllExecute();
    void acPrintExecute();
    void acExportExecute();
    /// "返回": asks before leaving unsaved changes, then closes.
    void acReturnExecute();
    /// The tree's click: a click on the already selected node moves the grid to its record.
    void stDBTree1Click();

    /// An empty field text: "字段 [%s] 不能为空！", the focus to the edit; false.
    bool CheckFieldEmpty(ClientDataSet& dataSet, const QString& fieldName, QWidget* edit);
    /// Sets the action states for the dataset's state.
    void SetButtonStates();

protected:
    /// Binds the dataset to dsMast and builds the tree (FormShow of the Part): open, expand, select.
    virtual void FormShow();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    /// Runs a handler under the standard error box.
    void runGuarded(const std::function<void()>& work);
    /// The post-and-apply step of "保存".
    void saveChanges();

    TData& m_data;
    SessionInfo& m_session;
    QString m_searchModalValue;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace nv
