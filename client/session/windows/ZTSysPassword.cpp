/*
 * A fixed-size dialog with a prompt that names the account set and a masked input field. OK
 * accepts and Cancel rejects, both wired through layOutSmallDialog. password() returns the typed
 * text once exec has returned.
 */
#include "ZTSysPassword.h"

#include "client/ui/DialogButtons.h"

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

    auto* prompt = new QLabel(QStringLiteral("请输入帐套<%1>的系统管理员(SYS)密码:").arg(accountName), this);
    prompt->setObjectName(QStringLiteral("lblPrompt"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);

    auto* content = new QVBoxLayout;
    content->addWidget(prompt);
    content->addWidget(edtPassword);
    const DialogButtons buttons = layOutSmallDialog(this, content, {QStringLiteral("确定(&O)"), "btnOk"},
                                                    {QStringLiteral("取消(&C)"), "btnCancel"});
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    // OK accepts any text, even an empty one; the dialog does not check it, and MenuDeleteClick
    // passes it on to DeleteAccount.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // The focus is asked for at construction so that the field has it when the dialog opens.
    edtPassword->setFocus();
}

QString TfrmZTSysPassword::password() const {
    return edtPassword->text();
}

} // namespace nv
