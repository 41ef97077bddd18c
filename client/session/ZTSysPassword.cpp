/*
 * A fixed-size dialog that asks for the SYS password of the account set named in its prompt. OK
 * and Cancel only accept or reject, and nothing is checked here. password() returns the typed text
 * for the caller to use after the dialog is accepted.
 */
#include "ZTSysPassword.h"

#include "Start.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

TfrmZTSysPassword::TfrmZTSysPassword(const QString& accountName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmZTSysPassword"));
    setWindowTitle(QStringLiteral("删除帐套"));

    // The account name is placed in the prompt exactly as given, between angle brackets.
    auto* prompt = new QLabel(QStringLiteral("请输入帐套<%1>的系统管理员(SYS)密码:").arg(accountName), this);
    prompt->setObjectName(QStringLiteral("lblPrompt"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);

    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // OK is the default button, so Enter in the password edit accepts; Cancel never becomes
    // default on focus.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(edtPassword);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Focus starts in the password edit so the user can type at once.
    edtPassword->setFocus();
    adjustSize();
    centreOnScreen(this);
}

// Reads the edit directly, so the text stays available after the dialog closes for as long as the
// object lives.
QString TfrmZTSysPassword::password() const {
    return edtPassword->text();
}

} // namespace nv
