#pragma once

#include <QDialog>

class QPushButton;

namespace nv {

class DataSource;
class DBEdit;

/// The rename dialog of an account set: the name of the record that the list window has put into edit
/// mode. "确定" closes it with OK unless the name is empty.
class TEditZTFrm : public QDialog {
    Q_OBJECT

public:
    explicit TEditZTFrm(DataSource* accounts, QWidget* parent = nullptr);

    DBEdit* dbName;
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn2;

private:
    void RzBitBtn1Click();

    DataSource* m_accounts;
};

} // namespace nv
