#pragma once

#include "client/main/ComEdit.h"

class QPushButton;

namespace nv {

class DBComboBox;

/// The record editor of a login user on the data module's AppUser: code, name and group. The group
/// list offers only groups whose rights do not exceed the editing user's own; the user SYS keeps its
/// group. A new user starts with the empty password and the next free ID.
class TfrmSysUserEdit : public TfrmComEdit {
    Q_OBJECT

public:
    /// `userCode` and `userId` are those of the logged-in (editing) user.
    TfrmSysUserEdit(TData& data, const QString& userCode, qint64 userId, QWidget* parent = nullptr);

    DBEdit* RzDBEdit1 = nullptr;         ///< "用户名称"
    DBComboBox* RzDBComboBox1 = nullptr; ///< "组别", a drop-down list

    /// The group new users get: the first group of the group table (empty without groups).
    const QString& DefaultGroup() const { return m_defaultGroup; }

    void FormShow() override;
    void dsOnNewRecord(ClientDataSet& dataSet) override;
    /// Whether the editing user may put users into `group`.
    bool HavePopedom(const QString& group);

private:
    QString m_userCode;
    qint64 m_userId = 0;
    QString m_defaultGroup;
};

} // namespace nv
