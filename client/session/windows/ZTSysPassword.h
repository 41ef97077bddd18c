#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace nv {

/// Asks for the password of the SYS user of the account set about to be deleted: whoever deletes an
/// account set must be its administrator.
class TfrmZTSysPassword : public QDialog {
    Q_OBJECT

public:
    TfrmZTSysPassword(const QString& accountName, QWidget* parent = nullptr);

    QString password() const;

    QLineEdit* edtPassword;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

} // namespace nv
