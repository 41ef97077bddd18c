#pragma once

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QString>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;

namespace nv {

class DBGridEh;
class TData;
class TfrmComEdit;
class TstDBTree;
struct SessionInfo;

/// Base window for lists of base data: a read-only grid over one dataset of the data module, an
/// optional tree on the left that narrows the list, and the record commands. It never edits records
/// itself: a descendant creates its editor in LoadEditForm. While the window is shown, the dataset's
/// new-record and after-scroll handlers are the window's hooks; every handler the dataset had before
/// is given back exactly when the window closes.
class TfrmComJbzl : public QDialog {
    Q_OBJECT

public:
    TfrmComJbzl(TData& data, SessionInfo& session, QWidget* parent = nullptr);
    ~TfrmComJbzl() override;

    // ---- Controls ------------------------------------------------------------------------------------
    QWidget* PanelTop; ///< the banner: picture, icon and the caption in bold purple
    QLabel* lblTitle;  ///< the banner's copy of the caption
    QToolBar* ToolBar1;
    QToolButton* btnModify; ///< "打开", renamed "编辑" in base-data windows
    QToolButton* btnDel;    ///< "删除", hidden unless the window keeps base data
    QAction* btnDelItem;    ///< btnDel's place on the tool bar (what hides it)
    QToolButton* btnExport; ///< "导出": drops pmExport down
    QMenu* pmExport;
    QAction* pmnExcel; ///< "导出为Excel"
    QAction* pmnText;  ///< "导出为SQL文本", hidden unless the window keeps base data
    TstDBTree* Tree;   ///< hidden unless a descendant shows it
    DBGridEh* DBGridEh1;
    QMenu* PopupMenu1; ///< the context menu of the window and the grid

    QAction *aModify, *aNew, *aDel, *aRefresh, *aSearch, *aAll, *aPrint, *aExit;
    QAction *aTotal, *aSetColumn, *aSetSort; ///< hidden commands without effect

    /// The tree's own dataset and its data source.
    ClientDataSet TreeData{QStringLiteral("TreeData")};
    DataSource TreeSource;

    // ---- State -----------------------------------------------------------------------------------------
    /// The grid's dataset, taken when the window is shown; null after it closes.
    ClientDataSet* ListDataSet = nullptr;
    /// ListDataSet's handlers as they were before the window was shown.
    DataSetEvents SavedHandlers;
    /// The editor of one editing run (created by LoadEditForm in a descendant).
    QPointer<TfrmComEdit> EditForm;
    /// The table the SQL-script export writes out; empty unless a descendant sets it.
    QString TableName;
    /// Where "导出为SQL文本" writes without asking (tests); empty: the save dialog asks.
    QString ScriptFileOverride;

    // ---- Virtual operations, in slot order --------------------------------------------------------------
    virtual void SetTreeParam() {}
    virtual void FormClose();
    /// The enabling rule: a command with a non-zero tag stays off for good.
    virtual void SetButton();
    /// A descendant creates EditForm, then calls this: mode, modal run, free, SetButton.
    virtual void LoadEditForm(const QString& mode);
    virtual void FormCreate();
    virtual void dsOnNewRecord(ClientDataSet&) {}
    virtual void dsAfterScroll(ClientDataSet&) {}
    virtual void sDataChange(const Field*) {}
    virtual void OpenDataSet();
    virtual void FormShow();
    virtual void aPreviewExecute() { close(); }
    virtual void aPrintExecute();
    virtual void aPrinterSetupExecute() {}
    virtual void aExitExecute() { close(); }
    virtual void aNewExecute();
    virtual void aModifyExecute();
    virtual void aDelExecute();
    virtual void aTotalExecute() {}
    virtual void aRefreshExecute();
    virtual void aSearchExecute();
    virtual void aAllExecute();
    virtual void FormActivate() {}
    virtual void aSetColumnExecute() {}
    virtual void aSetSortExecute() {}
    virtual void FormResize() {}
    /// True when the key was used (Ctrl+F runs aSearch).
    virtual bool FormKeyDown(QKeyEvent& event);
    virtual QString GetSearchModalValue() { return {}; }
    /// A click on the root node ("全部", `all` true) or on a record node (`all` false).
    virtual void FilterByTreeNode(bool /*all*/, const QString& /*key*/) {}

    /// "导出为Excel".
    void aExportExcel();
    /// "导出为SQL文本".
    void pmnTextExecute();
    /// The tag of a command: non-zero switches it off for good.
    static void setTag(QAction* action, int tag);
    static int tag(QAction* action);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /// Runs a handler as the window's event handlers run: errors go to the standard error box.
    void runHandler(const std::function<void()>& handler);
    void treeClicked(QTreeWidgetItem* item);

    TData& m_data;
    SessionInfo& m_session;

private:
    QMetaObject::Connection m_dataChange;
    bool m_shown = false;
    bool m_closed = false;
};

} // namespace nv
