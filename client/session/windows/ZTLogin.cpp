/*
 * The start-up chooser. The constructor adds Cancel and connects the buttons and the grid's double
 * click. It then has FormCreate open the connection and the list before the window is sized and
 * centred. Showing the window selects the first row. OK writes the current row's code and name
 * into the session, or empty strings when there is no row, and accepts.
 */
#include "ZTLogin.h"

#include "ConnectServer.h"
#include "Start.h"
#include "client/data/Dm.h"
#include "client/session/SessionInfo.h"
#include "client/ui/EnterMovesFocus.h"
#include "client/ui/WindowPlacement.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace nv {

TfrmZTLogin::TfrmZTLogin(TData& data, SessionInfo& session, QWidget* parent)
    : TZTListForm(data, session, parent) {
    setObjectName(QStringLiteral("frmZTLogin"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttonRow()->addWidget(btnCancel);
    // OK is the default button: Enter never falls through to Cancel, which ends the program.
    btnOk->setDefault(true);
    // The chooser offers the account-set commands through the grid's context menu only.
    btnManage->hide();

    connect(btnOk, &QPushButton::clicked, this, &TfrmZTLogin::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &DBGridEh::dblClicked, this, &TfrmZTLogin::btnOkClick);
    // Called after every control exists, since it covers only the controls present at the time.
    installEnterMovesFocus(this);
    FormCreate();
    adjustSize();
    centreOnScreen(this);
}

void TfrmZTLogin::FormCreate() {
    setWindowTitle(session().ProductTitle + session().ProductVersion);
    try {
        // ConnectServer can fail by returning false or by throwing; either way OK ends up
        // disabled.
        m_connected = ConnectServer(&data().cn, this);
    } catch (const std::exception& error) {
        showStandardError(this, QString::fromUtf8(error.what()));
        m_connected = false;
    }
    if (m_connected)
        openAccounts();
    else
        btnOk->setEnabled(false);
}

void TfrmZTLogin::showEvent(QShowEvent* event) {
    TZTListForm::showEvent(event);
    selectFirst();
    btnOk->setFocus();
}

void TfrmZTLogin::btnOkClick() {
    // A double click on the grid also arrives here, so the disabled state of OK after a failed
    // connection has to be checked by hand.
    if (!btnOk->isEnabled())
        return;
    const bool hasRow = cdsAccounts.active() && !cdsAccounts.isEmpty();
    session().AccountNo =
        hasRow ? cdsAccounts.fieldByName(QStringLiteral("AccountNo")).asString() : QString();
    session().AccountName =
        hasRow ? cdsAccounts.fieldByName(QStringLiteral("AccountName")).asString() : QString();
    accept();
}

} // namespace nv
