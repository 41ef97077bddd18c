#pragma once

#include "SingleModelRules.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace nv {

class DBGridEh;
class TData;

/// Base window for maintaining one table: a tool bar of record actions over the dataset of `dsMast`,
/// the button-state rule on every data change, each posted record applied to the server at once,
/// and a guard against leaving unsaved changes however the window is closed. From FormShow until it
/// closes the window owns the dataset's after-post and after-cancel events; the dataset's own
/// handlers are given back when it closes.
///
/// A descendant puts its controls into ClientArea(), sets dsMast's dataset in its FormShow before
/// calling the base one, and returns its grid from ListGrid() for printing and export.
class TSingleModelFrm : public QDialog {
    Q_OBJECT

public:
    explicit TSingleModelFrm(TData& data, QWidget* parent = nullptr);
    ~TSingleModelFrm() override;

    /// The maintained dataset's data source.
    DataSource dsMast;

    QToolBar* ToolBar1;
    QAction *acPrior, *acNext, *acInsert, *acModify, *acDelete, *acSave, *asCancelDS;
    QAction *acSearch, *acAll, *acPrint, *acReturn, *aSelectExit;
    QToolButton* btnExcel; ///< "数据导出": drops PopOut down
    QMenu* PopOut;
    QAction* mnuExportExcel; ///< "导出为Excel"
    QAction* mnuExportText;  ///< "导出为文本" (hidden)

    /// The action of that kind ("数据导出": the action of btnExcel).
    QAction* action(ListAction kind) const;

    /// "查找" and "过滤" run these when set; otherwise the find and filter dialogs on the listed dataset.
    std::function<void()> SearchHandler;
    std::function<void()> FilterHandler;

    /// Whether the window's handlers are installed on the dataset now.
    bool eventsTaken() const { return m_saved != nullptr; }

    // ---- Virtual operations, in slot order ------------------------------------------------------------
    /// After every post: applies the record at once (discarding on any error), browse-state buttons.
    virtual void ZbAfterPost(ClientDataSet& dataSet);
    /// After every cancel: browse-state buttons.
    virtual void ZbAfterCancel(ClientDataSet& dataSet);
    /// Closes and reopens the dataset under the hourglass cursor.
    virtual void OpenDataSet();
    virtual void ZbHook1() {}
    virtual void ZbHook2() {}

    /// Opening: the flat look, money formats, the event takeover, OpenDataSet.
    virtual void FormShow();
    /// The grid that "打印" and "导出为Excel" work on (none in the base).
    virtual DBGridEh* ListGrid() const { return nullptr; }

    virtual void acPriorExecute();
    virtual void acNextExecute();
    virtual void acInsertExecute();
    virtual void acModifyExecute();
    virtual void acDeleteExecute();
    virtual void acSaveExecute();
    virtual void asCancelDSExecute();
    virtual void acPrintExecute();
    virtual void mnuExportExcelExecute();
    /// "返回": closes with the unsaved-changes check.
    void acReturnExecute();

    /// The button-state rule for the dataset's current state.
    void SetButtonStates();
    /// Sets the buttons as for edit state (true) or browse state (false).
    void SetEditButtons(bool editing);

public slots:
    /// Every way of closing passes here: the close check first, then the dataset is closed, detached
    /// and its own handlers given back.
    void done(int result) override;

protected:
    /// Where descendants put their controls (below the tool bar).
    QWidget* ClientArea() const { return m_clientArea; }
    QVBoxLayout* ClientLayout() const { return m_clientLayout; }
    /// Runs a handler as the window's event handlers run: errors go to the standard error box.
    void runHandler(const std::function<void()>& handler);
    ClientDataSet* MastDataSet() const { return dsMast.dataSet(); }

    void showEvent(QShowEvent* event) override;

    TData& m_data;

private:
    void takeOverEvents(ClientDataSet& dataSet);
    void giveBackEvents();
    bool closeQuery();

    QHash<ListAction, QAction*> m_actions;
    QWidget* m_clientArea;
    QVBoxLayout* m_clientLayout;
    ClientDataSet* m_taken = nullptr;
    std::unique_ptr<DataSetEvents> m_saved;
    bool m_shown = false;
    bool m_closing = false;
    bool m_filtering = false;   ///< "过滤" was used in this window
    bool m_filterWasOn = false; ///< the dataset was filtered before this window filtered it
};

} // namespace nv
