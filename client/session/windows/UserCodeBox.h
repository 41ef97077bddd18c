#pragma once

#include <QComboBox>
#include <QVariantList>

namespace nv {

/// The user-code box of the login dialog: free text, with a drop-down that lists the users as two
/// columns "用户代码" and "用户名称" with column and row lines; choosing a row puts its code into the box.
class UserCodeBox : public QComboBox {
    Q_OBJECT

public:
    explicit UserCodeBox(QWidget* parent = nullptr);

    /// Fills the list from [uCode, uName] pairs (as the server's user list delivers them).
    void setUsers(const QVariantList& users);
    int userCount() const;
    QString userCode(int row) const;
    QString userName(int row) const;

    void showPopup() override;
};

} // namespace nv
