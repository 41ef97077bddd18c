#pragma once

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

#include <QDialog>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nv {

class DBGridEh;
class TData;
struct SessionInfo;

/// What the account-set chooser and the account-set manager share: the banner, the list of account
/// sets (their own dataset cdsAccounts on the data module's connection, provider dspAccounts) in the
/// grid DBGrid1, and the grid's context menu with which account sets are created, deleted and renamed.
///
/// Creating and deleting go through the server's operations (the server makes and removes the folder
/// and the row; deleting needs the password of the account set's SYS user); a rename is applied to the
/// list at once. The list is read again after each change, so that it shows what the server holds.
class TZTListForm : public QDialog {
    Q_OBJECT

public:
    TZTListForm(TData& data, SessionInfo& session, QWidget* parent = nullptr);
    ~TZTListForm() override;

    ClientDataSet cdsAccounts{QStringLiteral("cdsAccounts")};
    DataSource DSAccount;

    QLabel* Image1;
    QToolButton* btnManage; ///< "帐套管理": drops the context menu down
    DBGridEh* DBGrid1;
    QMenu* PopupMenu1;
    QAction* MenuNew;
    QAction* MenuDelete;
    QAction* MenuModify;
    QPushButton* btnOk;

    void MenuNewClick();
    void MenuDeleteClick();
    void MenuModifyClick();

protected:
    /// Whether the current account set may be deleted from this window (the manager refuses the one in
    /// use and says so).
    virtual bool canDelete(const QString& accountNo);
    /// Opens the list (errors are shown in the standard error box); true when it is open.
    bool openAccounts();
    /// On show: the first row and the first column, when the list has rows.
    void selectFirst();
    TData& data() { return m_data; }
    SessionInfo& session() { return m_session; }
    /// The row of buttons under the grid.
    QHBoxLayout* buttonRow() { return m_buttons; }

private:
    void buildAccountList();
    void buildWindow();
    /// Reads the list again from the server and goes to the account set `accountNo` when given.
    void reopen(const QString& accountNo = QString());
    QStringList registeredCodes();
    QString currentText(const char* field) const;

    TData& m_data;
    SessionInfo& m_session;
    QHBoxLayout* m_buttons = nullptr;
};

} // namespace nv
