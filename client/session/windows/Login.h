#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace nv {

class TData;
class UserCodeBox;
struct SessionInfo;

/// The login dialog. Its creation points the server connection at the chosen account set (ConnectAct)
/// and reads the user list for the code box; when the account set cannot be opened the dialog is not
/// shown. The server checks code and password (Login); the dialog counts unknown codes and wrong
/// passwords apart, and the fifth failure of either kind closes it. The code typed last is remembered
/// per computer in System/Login.ini, whatever the outcome.
class TfrmLogin : public QDialog {
    Q_OBJECT

public:
    TfrmLogin(TData& data, SessionInfo& session, QWidget* parent = nullptr);

    /// The account set was opened at creation.
    bool opened() const { return m_opened; }
    int codeFailures() const { return m_codeFailures; }
    int passwordFailures() const { return m_passwordFailures; }

    UserCodeBox* cbCode;
    QLineEdit* edtPassword;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void btnOkClick();
    void FormClose();

    TData& m_data;
    SessionInfo& m_session;
    QLabel* Image1;
    bool m_opened = false;
    bool m_shownOnce = false;
    int m_codeFailures = 0;
    int m_passwordFailures = 0;
};

} // namespace nv
