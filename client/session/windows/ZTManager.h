#pragma once

#include "ZTListBase.h"

namespace nv {

/// The account-set manager of the main window ("帐套管理"): the account-set list with its commands on
/// the tool button and the context menu. The account set in use cannot be deleted here.
class TfrmZTManager : public TZTListForm {
    Q_OBJECT

public:
    TfrmZTManager(TData& data, SessionInfo& session, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    bool canDelete(const QString& accountNo) override;
};

} // namespace nv
