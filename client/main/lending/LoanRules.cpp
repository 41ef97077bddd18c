/*
 * Carries out the lending rules on datasets and the server: copying the register's current item
 * into a new loan, turning a loan into a return record and removing it in one apply, and querying
 * open and overdue loans through pooled datasets. ReturnLoan reads the loan's fields before it
 * touches either dataset, and on any failure it undoes the local changes of both before
 * rethrowing. The setting that shows the overdue list at login lives in SystemSet.ini under the
 * system folder. The question asked before lending an item is built from the holder list that
 * OpenLoansOf returns.
 */
#include "LoanRules.h"

#include "client/data/DataSetPool.h"
#include "client/data/Dm.h"
#include "client/data/SqlQuote.h"
#include "client/session/IniFile.h"
#include "client/session/LoginIni.h"
#include "dataset/ClientDataSet.h"

#include <QDir>

namespace nv {

namespace {

// Dates go into field text and into SQL in yyyy-MM-dd form.
QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

const QStringList& returnCopiedFields() {
    static const QStringList fields{
        QStringLiteral("bh"),   QStringLiteral("mc"),   QStringLiteral("xh"),   QStringLiteral("xxpz"),
        QStringLiteral("syqk"), QStringLiteral("jybm"), QStringLiteral("jcr"),  QStringLiteral("jyr"),
        QStringLiteral("jysl"), QStringLiteral("pzr"),  QStringLiteral("jcrq"),
    };
    return fields;
}

void CopyItemIntoLoan(const ClientDataSet& items, ClientDataSet& loan) {
    if (!items.active() || items.isEmpty())
        return;
    // Register field names are on the left and lending field names on the right. A pair is skipped
    // when either dataset lacks its field, and a null source leaves the target null rather than
    // holding empty text.
    static const std::pair<const char*, const char*> kCopied[] = {
        {"ItemNO", "bh"}, {"ItemName", "mc"}, {"GG", "xh"},
        {"Use", "syqk"},  {"Config", "xxpz"}, {"Depart", "jcbm"},
    };
    for (const auto& [from, to] : kCopied) {
        const Field* source = items.findField(QLatin1String(from));
        Field* target = loan.findField(QLatin1String(to));
        if (source && target)
            target->setValue(source->isNull() ? QVariant() : QVariant(source->asString()));
    }
}

void ReturnLoan(ClientDataSet& loans, ClientDataSet& returns, const ReturnForm& form) {
    // The copied values are read from the current loan before deleteRecord moves away from it.
    // They are kept in the order of returnCopiedFields, which the loop below indexes in step.
    QStringList values;
    for (const QString& name : returnCopiedFields())
        values.append(loans.fieldByName(name).asString());

    // Reopening gives the return dataset a fresh state before the new record is appended.
    returns.close();
    returns.open();
    try {
        returns.append();
        returns.fieldByName(QStringLiteral("BillDate")).setText(dateText(form.today));
        for (qsizetype i = 0; i < returnCopiedFields().size(); ++i) {
            Field& field = returns.fieldByName(returnCopiedFields().at(i));
            // An empty copied value clears the field to null instead of writing empty text: a loan
            // with no pzr gives a return whose pzr is null.
            if (values.at(i).isEmpty())
                field.clear();
            else
                field.setText(values.at(i));
        }
        // When no valid return date was chosen, it falls back to today, the same day as BillDate.
        returns.fieldByName(QStringLiteral("ghrq"))
            .setText(dateText(form.ghrq.isValid() ? form.ghrq : form.today));
        returns.fieldByName(QStringLiteral("zxr")).setValue(form.zxr);
        returns.fieldByName(QStringLiteral("zxpzr")).setValue(form.zxpzr);
        returns.fieldByName(QStringLiteral("bz")).setValue(form.bz);
        returns.post();
        loans.deleteRecord();
        // The return record and the end of the loan are one server transaction: both or neither.
        ClientDataSet::applyUpdatesTogether({&returns, &loans});
    } catch (...) {
        // Undoes in reverse order. A record still being inserted is cancelled first, then the
        // posted return is dropped. The loan's deletion is restored only when there is a pending
        // change, and the original error is rethrown.
        if (returns.active()) {
            if (returns.state() != DataSetState::Browse)
                returns.cancel();
            returns.cancelUpdates();
        }
        if (loans.active() && loans.changeCount() > 0)
            loans.cancelUpdates();
        throw;
    }
}

QStringList OpenLoansOf(TData& data, const QString& itemNo) {
    PooledDataSet query(data);
    // The rows come in BillNo order, and the item number is quoted into the statement.
    ClientDataSet& rows = query.open(QStringLiteral("select jyr, nhrq from zc_jc where bh = ") +
                                     QuotedStr(itemNo) + QStringLiteral(" order by BillNo"));
    QStringList holders;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString who = rows.field(0).asString();
        const QString until = rows.field(1).isNull()
                                  ? QString()
                                  : rows.field(1).asDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
        // A holder with nhrq set gives "name（拟还yyyy-MM-dd）"; a holder without it gives the name
        // alone.
        holders.append(until.isEmpty() ? who : who + QStringLiteral("（拟还") + until + QStringLiteral("）"));
    }
    return holders;
}

int overdueLoanCount(TData& data, const QDate& today) {
    PooledDataSet query(data);
    // The statement compares nhrq with the start of the next day. It therefore counts every
    // planned return dated today or earlier, including one that carries a time of day on today
    // itself.
    ClientDataSet& rows =
        query.open(QStringLiteral("select count(*) from zc_jc where nhrq < #") +
                   today.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("#"));
    // A result with no row gives 0.
    return rows.isEmpty() ? 0 : int(rows.field(0).asInteger());
}

namespace {

QString systemSetPath() {
    return QDir(systemFolderPath()).filePath(QStringLiteral("SystemSet.ini"));
}

} // namespace

bool showOverdueAtLogin() {
    // Any stored value other than "0" reads as on.
    return readIniValue(systemSetPath(), QStringLiteral("Lending"), QStringLiteral("ShowOverdueAtLogin")) !=
           QLatin1String("0");
}

void setShowOverdueAtLogin(bool on) {
    // The folder is created first so that the write has a folder to go into.
    QDir().mkpath(systemFolderPath());
    writeIniValue(systemSetPath(), QStringLiteral("Lending"), QStringLiteral("ShowOverdueAtLogin"),
                  on ? QStringLiteral("1") : QStringLiteral("0"));
}

QString alreadyLentQuestion(const QStringList& holders) {
    // Several holders are joined with 、 inside the one sentence.
    return QStringLiteral("该档案已借出给") + holders.join(QStringLiteral("、")) +
           QStringLiteral("，仍要借出吗？");
}

} // namespace nv
