#pragma once

#include "ZTListBase.h"

namespace nv {

/// The account-set chooser of the start-up: connects to the server when it is created (ConnectServer)
/// and, when that worked, lists the account sets; OK or a double click stores the chosen account set in
/// the session. Not shown when the connection failed.
class TfrmZTLogin : public TZTListForm {
    Q_OBJECT

public:
    TfrmZTLogin(TData& data, SessionInfo& session, QWidget* parent = nullptr);

    /// The connection to the server was opened at creation.
    bool connected() const { return m_connected; }

    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void btnOkClick();

    bool m_connected = false;
};

} // namespace nv
