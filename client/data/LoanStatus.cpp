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
    for (openLoans.first(); !openLoans.eof(); openLoans.next()) {
        const QString item = openLoans.field(0).asString();
        QString text = QStringLiteral("借给") + openLoans.field(1).asString();
        if (!openLoans.field(2).isNull())
            text += QStringLiteral("至") +
                    openLoans.field(2).asDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
        QString& status = m_status[item];
        status = status.isEmpty() ? text : status + QStringLiteral("；") + text;
    }
}

} // namespace nv
