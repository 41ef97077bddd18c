#pragma once

#include "dataset/Field.h"

#include <QHash>
#include <QString>

namespace nv {

class ClientDataSet;

/// Who has which archive item on loan: built once from the open loans (a few rows of zc_jc) when the
/// register is loaded, then asked per shown row, so the register's status column costs one hash
/// look-up per row however large the register is.
class LoanStatusIndex {
public:
    /// The statement the index is built from: borrower and planned return date of every open loan.
    static QString openLoansSql();
    /// The register's computed status column "借出状态" (cJcZt).
    static FieldDef statusField();

    /// Rebuilds the index from an open dataset of openLoansSql() (fetching all its rows).
    void load(ClientDataSet& openLoans);
    void clear() { m_status.clear(); }
    /// "借给赵六至2026-01-20" (several loans joined by "；"); empty when the item is not out.
    QString statusOf(const QString& itemNo) const { return m_status.value(itemNo); }
    qsizetype size() const { return m_status.size(); }

private:
    QHash<QString, QString> m_status;
};

} // namespace nv
