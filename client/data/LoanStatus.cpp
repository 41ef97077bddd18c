#include "LoanStatus.h"

#include "dataset/ClientDataSet.h"

namespace nv {

QString LoanStatusIndex::openLoansSql() {
    return QStringLiteral("select bh, jyr, nhrq from zc_jc order by BillNo");
}

FieldDef LoanStatusIndex::statusField() {
    FieldDef def;
    def.name = QStringLiteral("cJcZt");
    def.type = FieldType::Text;
    def.size = 100;
    def.kind = FieldKind::Calculated;
    def.displayLabel = QStringLiteral("借出状态");
    def.displayWidth = 24;
    return def;
}

void LoanStatusIndex::load(ClientDataSet& openLoans) {
    m_status.clear();
    openLoans.fetchAll();
    const int rows = openLoans.recordCount();
    m_status.reserve(rows);
    // Read in place, row by row, without moving the dataset's cursor (no scroll events, no record
    // buffer): the index is built on every register load.
    for (int row = 0; row < rows; ++row) {
        const QString item = openLoans.valueAt(row, 0).toString();
        QString text = QStringLiteral("借给") + openLoans.valueAt(row, 1).toString();
        const QVariant planned = openLoans.valueAt(row, 2);
        if (!planned.isNull())
            text += QStringLiteral("至") + planned.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
        QString& status = m_status[item];
        status = status.isEmpty() ? text : status + QStringLiteral("；") + text;
    }
}

} // namespace nv
