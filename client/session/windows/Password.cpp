/*
 * Implements the password change dialog with three masked edits for the old password, the new one
 * and its repetition. OK compares the two new entries locally, then sends the old and new
 * passwords to ChangePassword. The server's wrong-old-password code is shown as a warning like the
 * local mismatch. Other server errors get the standard error box, and in both cases the dialog
 * stays open. The dialog shows success and accepts only when the call returns without throwing.
 */
#include "Password.h"

#include "client/data/Dm.h"
#include "client/ui/DialogButtons.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"
#include "wire/WireError.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace nv {

namespace {

const QString kTitle = QStringLiteral("更改密码");
/// Shown as a warning like the dialog's own check when the server answers errc::wrongOldPassword.
const QString kWrongOldPassword = QStringLiteral("原口令输入错误，不能成功修改！");

// Each edit masks its input and takes the given object name.
QLineEdit* maskedEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(160);
    return edit;
}

} // namespace

TfrmSysPassword::TfrmSysPassword(TData& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_data(data) {
    setObjectName(QStringLiteral("frmSysPassword"));
    setWindowTitle(kTitle);

    Edit1 = maskedEdit("Edit1", this);
    Edit2 = maskedEdit("Edit2", this);
    Edit3 = maskedEdit("Edit3", this);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("原 密 码:"), Edit1);
    fields->addRow(QStringLiteral("新 密 码:"), Edit2);
    fields->addRow(QStringLiteral("核对密码:"), Edit3);

    const DialogButtons buttons = layOutSmallDialog(this, fields, {QStringLiteral("确定(&O)"), "btnOk"},
                                                    {QStringLiteral("取消(&C)"), "btnCancel"});
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOk, &QPushButton::clicked, this, &TfrmSysPassword::btnOkClick);
    Edit1->setFocus();
}

void TfrmSysPassword::btnOkClick() {
    // The new password and its repetition are compared here; the old one only the server can check.
    if (Edit2->text() != Edit3->text()) {
        showWarning(this, QStringLiteral("口令核对错误，不能成功修改！"), kTitle);
        return;
    }
    try {
        WaitCursor wait;
        // The result is not read. Only a thrown RemoteError counts as a refusal.
        m_data.cn.call(QStringLiteral("ChangePassword"), {Edit1->text(), Edit2->text()});
    } catch (const wire::RemoteError& error) {
        if (error.hasCode(errc::wrongOldPassword))
            showWarning(this, kWrongOldPassword, kTitle);
        else
            showStandardError(this, error.message());
        return;
    }
    showInformation(this, QStringLiteral("口令已成功修改，请紧记！"), kTitle);
    // accept runs only after the user closes the information box.
    accept();
}

} // namespace nv
