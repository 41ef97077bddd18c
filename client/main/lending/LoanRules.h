#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace nv {

class ClientDataSet;
class TData;

/// What the return window's top group holds when "归还(&O)" is pressed.
struct ReturnForm {
    QString zxr;   ///< "注销人："
    QString zxpzr; ///< "批准人："
    QString bz;    ///< "备        注："
    QDate ghrq;    ///< "归还日期：" as shown to the user
    QDate today;   ///< the client's date: the return record's BillDate
};

/// The lending fields the return record copies, in the order they are read.
const QStringList& returnCopiedFields();

/// Fills a new lending record from the register's current item: ItemNO → bh, ItemName → mc, GG → xh,
/// Use → syqk, Config → xxpz, Depart → jcbm. An empty or closed register leaves the fields empty.
void CopyItemIntoLoan(const ClientDataSet& items, ClientDataSet& loan);

/// Returns the current loan of `loans`: a return record (BillDate today, the copied fields, ghrq the
/// chosen return date, zxr, zxpzr and bz from the form) is added to `returns`, reopened empty first,
/// and the loan is deleted; both reach the server in one transaction. When the server refuses either
/// or the request fails, both local changes are discarded (the loan stays listed, nothing is stored)
/// and the error is thrown with the server's reason.
void ReturnLoan(ClientDataSet& loans, ClientDataSet& returns, const ReturnForm& form);

/// Who has the item `itemNo` on loan now and until when ("借用人 (拟还日期)" per open loan, oldest
/// first); empty when it is not out. Runs on the data module's pool.
QStringList OpenLoansOf(TData& data, const QString& itemNo);

/// Open loans whose planned return date is `today` or earlier.
int overdueLoanCount(TData& data, const QDate& today);

/// Whether the main window shows the overdue list once after login when there are overdue loans
/// (System/SystemSet.ini, section Lending, ShowOverdueAtLogin; on unless set to 0).
bool showOverdueAtLogin();
void setShowOverdueAtLogin(bool on);

/// The question before lending an item that is out already.
QString alreadyLentQuestion(const QStringList& holders);

} // namespace nv
