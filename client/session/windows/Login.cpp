/*
 * Implements the login dialog. Construction asks the server to open the session's account set
 * (ConnectAct); when that returns 0 it fills the code box from GetUsers, and otherwise it disables
 * every input so only Cancel works. The first show brings back the code last used on this
 * computer, falling back to "SYS". OK sends code and password to Login and copies the returned
 * user into the session. Unknown codes and wrong passwords are counted separately, and a count
 * above kMaxFailures rejects the dialog. Accept and reject both end in done, which stores the
 * current code per computer.
 */
#include "Login.h"

#include "SessionPictures.h"
#include "Start.h"
#include "UserCodeBox.h"
#include "client/data/ClientError.h"
#include "client/data/Dm.h"
#include "client/data/SystemInfo.h"
#include "client/session/LoginIni.h"
#include "client/session/SessionInfo.h"
#include "client/ui/EnterMovesFocus.h"
#include "client/ui/HomePage.h"
#include "client/ui/WindowPlacement.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"
#include "wire/WireError.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

namespace {

/// The dialog's texts for a wrong code and a wrong password (errc::unknownUser, errc::wrongPassword):
/// shown and counted apart.
const QString kUnknownCode = QStringLiteral("无效的用户代码,请重新输入!");
const QString kWrongPassword = QStringLiteral("无效的密码, 请重新输入!");
const QString kTitle = QStringLiteral("系统登录");
/// The fifth failure of one kind ends the login.
constexpr int kMaxFailures = 4;

QLabel* redLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: red;"));
    return label;
}

} // namespace

TfrmLogin::TfrmLogin(TData& data, SessionInfo& session, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_data(data), m_session(session) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(loginPicture());
    Image1->setFixedSize(96, 120);

    cbCode = new UserCodeBox(this);
    cbCode->setObjectName(QStringLiteral("cbCode"));
    cbCode->setMinimumWidth(160);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("用户代码:"), this), 0, 0);
    fields->addWidget(cbCode, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("登录密码:"), this), 1, 0);
    fields->addWidget(edtPassword, 1, 1);
    auto* hints = new QHBoxLayout;
    hints->addWidget(redLabel(QStringLiteral("初始密码为空"), this));
    hints->addWidget(redLabel(QStringLiteral("直接确定即可"), this));
    hints->addStretch();
    fields->addLayout(hints, 2, 1);
    fields->setRowStretch(3, 1);

    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setEnabled(false); // until the dialog has been shown
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(fields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // A fixed size constraint makes the dialog take its layout's size and keeps the user from
    // resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The password comes first: the code is usually the remembered one.
    setTabOrder(edtPassword, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, cbCode);
    edtPassword->setFocus();
    connect(btnOk, &QPushButton::clicked, this, &TfrmLogin::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    installEnterMovesFocus(this);

    // The server is contacted here, before the dialog is shown, so a caller can check opened()
    // before calling exec.
    FormCreate();
    adjustSize();
    centreOnScreen(this);
}

void TfrmLogin::FormCreate() {
    try {
        WaitCursor wait;
        // The second of the four arguments is the session's account number. A non-zero result, or
        // any exception, leaves m_opened false.
        const QVariant result = m_data.cn.call(QStringLiteral("ConnectAct"),
                                               {QString(), m_session.AccountNo, QString(), QString()});
        m_opened = result.toInt() == 0;
    } catch (const std::exception& error) {
        m_opened = false;
        showStandardError(this, QString::fromUtf8(error.what()));
    }
    if (!m_opened) {
        cbCode->setEnabled(false);
        edtPassword->setEnabled(false);
        btnOk->setEnabled(false);
        return;
    }
    try {
        WaitCursor wait;
        // A failed user list does not clear m_opened, so the user can still type a code by hand.
        cbCode->setUsers(m_data.cn.call(QStringLiteral("GetUsers")).toList());
    } catch (const std::exception& error) {
        showStandardError(this, QString::fromUtf8(error.what()));
    }
}

void TfrmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show. The flag limits FormShow to the first one.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TfrmLogin::FormShow() {
    try {
        // The first run on this computer (no settings folder yet) opens the user manual.
        const QString systemFolder = systemFolderPath();
        if (!QFileInfo::exists(systemFolder)) {
            openHomePage(m_session.HomePage, this);
            QDir().mkpath(systemFolder);
        }
        // FormClose writes nothing while ComputerName is empty. If an error is thrown before this
        // line, the remembered code is not saved at close either.
        m_session.ComputerName = GetComputerName();
        cbCode->setEditText(readLastUserCode(m_session.ComputerName));
    } catch (const ClientError& error) {
        showStandardError(this, error.message());
    }
    // This covers both a computer with no remembered code and a failed read.
    if (cbCode->currentText().isEmpty())
        cbCode->setEditText(QStringLiteral("SYS"));
    // The code box can no longer be empty at this point, so this effectively enables OK exactly
    // when the account set opened.
    btnOk->setEnabled(m_opened && !cbCode->currentText().isEmpty());
    edtPassword->setFocus();
}

void TfrmLogin::btnOkClick() {
    const QString code = cbCode->currentText();
    try {
        WaitCursor wait;
        // The reply is read as a map keyed ID, uCode, uName and gName. A missing key gives 0 or an
        // empty string in the session.
        const QVariantMap user = m_data.cn.call(QStringLiteral("Login"), {code, edtPassword->text()}).toMap();
        m_session.UserId = user.value(QStringLiteral("ID")).toLongLong();
        m_session.UserCode = user.value(QStringLiteral("uCode")).toString();
        m_session.UserName = user.value(QStringLiteral("uName")).toString();
        m_session.GroupName = user.value(QStringLiteral("gName")).toString();
        // The return skips the failure limit below, which only applies after an error.
        accept();
        return;
    } catch (const wire::RemoteError& error) {
        // The server's code says which of the two failures it was; the dialog shows its own text.
        if (error.hasCode(errc::unknownUser)) {
            showError(this, kUnknownCode, kTitle);
            ++m_codeFailures;
            cbCode->setFocus();
        } else if (error.hasCode(errc::wrongPassword)) {
            showError(this, kWrongPassword, kTitle);
            ++m_passwordFailures;
            edtPassword->setFocus();
        } else {
            // Other server errors are shown but not counted toward the limit.
            showStandardError(this, error.message());
        }
    }
    // Each counter starts at 0, rises by one per failure and is never reset. The fifth unknown
    // code makes m_codeFailures 5, which is above 4, so the dialog rejects.
    if (m_codeFailures > kMaxFailures || m_passwordFailures > kMaxFailures)
        reject();
}

// QDialog's accept and reject both call done, so the code is saved on success, on Cancel and after
// too many failures.
void TfrmLogin::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TfrmLogin::FormClose() {
    // An empty computer name means FormShow never read it, so there is no key to store the code
    // under.
    if (m_session.ComputerName.isEmpty())
        return;
    try {
        writeLastUserCode(m_session.ComputerName, cbCode->currentText());
    } catch (const ClientError& error) {
        showStandardError(this, error.message());
    }
}

} // namespace nv
