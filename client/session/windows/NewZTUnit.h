#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;

namespace nv {

class DataSource;
class DBEdit;

/// The create dialog of an account set: code, name and company of the record that the list window has
/// just appended to its account list. "创建" closes it with OK only when the code is given, is letters
/// and digits, and is not yet used, and the name is given; otherwise it says why and stays open.
class TNewZTFrm : public QDialog {
    Q_OBJECT

public:
    /// `existingCodes`: the codes already registered (compared without regard to case, as the server
    /// does).
    TNewZTFrm(DataSource* accounts, QStringList existingCodes, QWidget* parent = nullptr);

    DBEdit* dbNo;
    DBEdit* dbName;
    DBEdit* dbCompany;
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn2;

private:
    void RzBitBtn1Click();
    /// The reason the entries cannot be accepted, with the control to correct; empty when they can.
    QString refusal(QWidget*& control) const;

    DataSource* m_accounts;
    QStringList m_existingCodes;
};

} // namespace nv
