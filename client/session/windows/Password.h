#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace nv {

class TData;

/// The logged-in user's password change ("更改密码"): old password, new password and the new one again.
/// The server checks the old password and stores the new one (ChangePassword); the dialog says whether
/// it worked and stays open after a refusal.
class TfrmSysPassword : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSysPassword(TData& data, QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void btnOkClick();

    TData& m_data;
};

} // namespace nv
