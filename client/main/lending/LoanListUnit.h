#pragma once

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace nv {

class DBGridEh;
class TData;

/// The statement of the due and overdue loans on `today`: open loans whose planned return date is
/// that day or earlier, the longest overdue first.
QString overdueLoansSql(const QDate& today);
/// The statement of an item's loan history: its open loans (zc_jc) and its returned loans (zc_gh),
/// newest loan first.
QString loanHistorySql(const QString& itemNo);
/// Days from the planned return date to `today` (0 on the day itself; negative before it).
int daysOverdue(const QDate& planned, const QDate& today);

/// A read-only list of loans with export and print: "到期未还档案" (due and overdue loans, with the
/// days overdue) and "借阅记录" (the loans and returns of one item).
class TFrmLoanList : public QDialog {
    Q_OBJECT

public:
    enum class Kind : quint8 { Overdue, History };

    /// `itemNo` and `itemName` name the item whose history is listed (History only).
    TFrmLoanList(TData& data, Kind kind, const QString& itemNo = QString(),
                 const QString& itemName = QString(), QWidget* parent = nullptr);

    /// The rows shown: a dataset of its own on the main connection.
    ClientDataSet cdsList{QStringLiteral("cdsLoanList")};
    DataSource dsList;

    QLabel* LabelTitle;
    DBGridEh* DBGridEh1;
    QPushButton* btnExcel; ///< "导出为Excel"
    QPushButton* btnPrint; ///< "打印"
    QPushButton* btnClose; ///< "关闭(&C)"
    /// Overdue list only: "登录时显示到期未还档案", the setting of the showing after login.
    QCheckBox* chkShowAtLogin = nullptr;

    /// The day the overdue list counts from (today unless a test sets another).
    QDate Today = QDate::currentDate();

    /// Reads the rows.
    void OpenList();

private:
    TData& m_data;
    Kind m_kind;
    QString m_itemNo;
};

} // namespace nv
