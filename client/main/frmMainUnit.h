#pragma once

#include "RegisterOrder.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;

namespace nv {

class DBGridEh;
class TData;
class TGlobal;
class TstDBTree;
struct MainMenuEntry;
struct SessionInfo;

/// The client's main window: the archive register with the category tree on the left, the menu bar,
/// the tool bar, the grid's context menu and the status bar. It opens every other window, enables its
/// commands from the user group's function rights, and asks before the program ends.
class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    /// Creates the window (FormCreate): the data scope, the function rights, the tool bar's mirror of
    /// them, the work-area values, the context menu, the status bar and the titles.
    TfrmMain(TData& data, SessionInfo& session, QWidget* parent = nullptr);
    ~TfrmMain() override;

    /// The menu-bar entry of that object name (separators have none), or null.
    QAction* menuEntry(const QString& name) const;
    /// Whether a menu entry's command is enabled. A hidden entry keeps the state its rights gave it
    /// (a hidden action reports itself disabled), which its tool-bar twin mirrors.
    bool commandEnabled(const QString& name) const;
    /// The tool-bar button of that object name, or null.
    QToolButton* toolButton(const QString& name) const;
    /// The data module and the session record, for the windows the menu entries open.
    TData& data() const { return m_data; }
    SessionInfo& session() const { return m_session; }

    // ---- Controls ---------------------------------------------------------------------------------
    QToolBar* toobar_nv = nullptr;
    QToolButton *btnBase = nullptr, *btnNew = nullptr, *btnEdit = nullptr, *btnDel = nullptr;
    QToolButton *btnJieChu = nullptr, *btnGh = nullptr, *btnExcel = nullptr, *btnPrint = nullptr;
    QToolButton* btnExit = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* PanelLeft = nullptr;
    QLabel* LabelTreeTitle = nullptr;
    QToolButton* SpeedButtonRefreshTree = nullptr;
    QToolButton* fcShapeBtnCloseTree = nullptr;
    TstDBTree* stDBTree1 = nullptr;
    /// "含下级类别": a category click also shows the items of the categories below it.
    QCheckBox* cbSubCategories = nullptr;
    /// The quick search on the tool bar: Enter searches the whole register, Esc returns to the category.
    QLineEdit* edtQuickSearch = nullptr;
    /// "仅本类别": the quick search stays within the selected category (and those below it when
    /// "含下级类别" is on).
    QCheckBox* cbSearchInCategory = nullptr;
    DBGridEh* DBGridEhMain = nullptr;
    QMenu* PopGrid = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QList<QLabel*> StatusPanels;

    /// The category tree's own remote dataset (provider "pItemType") and its data source.
    ClientDataSet cdsTree{QStringLiteral("cdsTree")};
    DataSource sTree;

    // ---- Commands ----------------------------------------------------------------------------------
    /// Closes ZC_Item, sets its command text and opens it again.
    void LoadRegister(const QString& sql);
    /// Loads the register's last statement again and returns to the item that was current.
    void RefreshRegister();
    void mnuItem_NewClick();
    void mnuItem_EditClick();
    void mnuItem_DelClick();
    void mnuItem_ExcelClick();
    /// "查找" and "过滤" over the register grid.
    void mnuItem_FindClick();
    void mnuItem_FilterClick();
    void menuFile_PrintClick();
    void menuWindow_ItemTypeClick();
    void fcShapeBtnCloseTreeClick();
    /// Reads the categories again (another user may have changed them) and rebuilds the tree.
    void SpeedButtonRefreshTreeClick();
    /// Once after login: the overdue list when loans are overdue and the setting allows it.
    void ShowOverdueOnce();
    /// Loads the register of the selected category ("全部": every item).
    void stDBTree1Click();
    /// A click on the register's column title: the server sorts the register by that column
    /// (ascending, then descending), and the current item stays the current item.
    void registerTitleClick(int column);
    /// Shows the items whose number, name, keeper, place or remark hold the words typed.
    void QuickSearch(const QString& text);
    /// Leaves the quick search: the register of the selected category again.
    void EndQuickSearch();
    /// The category names a click on `node` shows: the node's, and with "含下级类别" those below it.
    QStringList categoryNames(QTreeWidgetItem* node) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Loads the register: `selection` in the order a title click chose, else in `statementOrder`.
    void loadRegisterOrdered(const QString& selection, const QString& statementOrder);
    void buildMenus();
    void buildToolBar();
    void buildWorkArea();
    void buildStatusBar();
    void FormCreate();
    void FormShow();
    void applyFunctionRights();
    void mirrorRightsOnToolBar();
    void storeWorkArea();
    void buildPopGrid();
    void setStatusTexts();
    void setTitles();
    /// Runs a menu entry (also for its tool button and its context-menu copy): its action under the
    /// standard error box, or the message that the window is not in this version.
    void run(const MainMenuEntry& entry);
    void runGuarded(const std::function<void()>& work);

    TData& m_data;
    SessionInfo& m_session;
    std::unique_ptr<TGlobal> m_global;
    QHash<QString, QAction*> m_entries;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, bool> m_enabledByRights;
    QMenu* m_itemMenu = nullptr;
    bool m_shown = false;
    bool m_overdueShown = false;
    bool m_closing = false;
    QString m_registerSelection;
    QString m_statementOrder;
    RegisterOrder m_registerOrder;
};

} // namespace nv
