#pragma once

#include "client/main/ComEdit.h"

namespace nv {

class DBLookupComboBox;

/// "用户组别": the record editor of a user group (name and department) on the data module's
/// AppUserGroup. After a save the group list is read again, so that the rights window shows it.
class TfrmUserGroupEdit : public TfrmComEdit {
    Q_OBJECT

public:
    explicit TfrmUserGroupEdit(TData& data, QWidget* parent = nullptr);

    DBLookupComboBox* RzDBLookupComboBox1 = nullptr; ///< "所属部门" over the departments

    void FormShow() override;
    void btnOk_NewClick() override;
};

} // namespace nv
