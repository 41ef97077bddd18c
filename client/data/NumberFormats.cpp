/*
 * Sets number formats on dataset fields. SetMoneyFormats picks float and decimal fields by name
 * and gives them two-decimal formats built with DecimalFormat. DeriveEditFormats fills the missing
 * edit formats of declared numeric fields from their display formats.
 */
#include "NumberFormats.h"

#include "dataset/ClientDataSet.h"

namespace nv {

namespace {

bool isMoneyName(const QString& fieldName) {
    // A substring test on the upper-cased name, so "hpdj" and "SalePrice" both count as money.
    const QString upper = fieldName.toUpper();
    return upper.contains(QLatin1String("DJ")) || upper.contains(QLatin1String("PRICE")) ||
           upper.contains(QLatin1String("JE"));
}

} // namespace

QString DecimalFormat(int decimals) {
    // Zero or a negative count yields "0"; 3 yields "0.000".
    if (decimals <= 0)
        return QStringLiteral("0");
    return QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

void SetMoneyFormats(ClientDataSet& dataSet) {
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        Field& field = dataSet.field(i);
        const bool fractional =
            field.dataType() == FieldType::Float || field.dataType() == FieldType::Decimal;
        if (!fractional || !isMoneyName(field.fieldName()))
            continue;
        field.setEditFormat(DecimalFormat(2));
        field.setDisplayFormat(QStringLiteral("￥,") + DecimalFormat(2));
    }
}

void DeriveEditFormats(ClientDataSet& dataSet) {
    std::vector<FieldDef> defs = dataSet.fieldDefs();
    bool changed = false;
    for (FieldDef& def : defs) {
        if (!isNumeric(def.type) || def.displayFormat.isEmpty() || !def.editFormat.isEmpty())
            continue;
        def.editFormat = QString(def.displayFormat).remove(QLatin1Char(','));
        changed = true;
    }
    if (!changed)
        return;
    // The edits were made on a copy, so the declarations are replaced wholesale in the same order.
    // With no change, the dataset is left untouched.
    dataSet.clearFieldDefs();
    for (const FieldDef& def : defs)
        dataSet.addFieldDef(def);
}

} // namespace nv
