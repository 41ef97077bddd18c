/*
 * The manager reuses the list with OK renamed to a close button that accepts. The list is opened
 * when the window is shown, and deleting is refused for the account set the session is using.
 */
#include "ZTManager.h"

#include "Start.h"
#include "client/session/SessionInfo.h"
#include "client/ui/WindowPlacement.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"

#include <QPushButton>
#include <QTableView>

namespace nv {

TfrmZTManager::TfrmZTManager(TData& data, SessionInfo& session, QWidget* parent)
    : TZTListForm(data, session, parent) {
    setObjectName(QStringLiteral("frmZTManager"));
    setWindowTitle(QStringLiteral("帐套管理"));
    btnOk->setText(QStringLiteral("关闭(&O)"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    adjustSize();
    centreOnScreen(this);
}

void TfrmZTManager::showEvent(QShowEvent* event) {
    TZTListForm::showEvent(event);
    // Opened on show rather than at creation; when the list is already open it is only fetched to
    // its end, not read again.
    openAccounts();
    selectFirst();
    DBGrid1->view()->setFocus();
}

bool TfrmZTManager::canDelete(const QString& accountNo) {
    // The codes are compared exactly, so a difference in case counts as another account set.
    if (accountNo != session().AccountNo)
        return true;
    showMessage({this, QStringLiteral("删除帐套出错，帐套正在使用！"), QStringLiteral("错误"),
                 MessageIcon::Error, MessageButtons::Ok, MessageResult::Ok});
    return false;
}

} // namespace nv
