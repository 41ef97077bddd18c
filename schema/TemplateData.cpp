// Initial rows of the template archive database that are not lists or rights: the administrator's
// department, the company record, the Excel import map and the first archive categories.

#include "TemplateData.h"

namespace nv {

namespace {

SeedRows departments() {
    return {"BM",
            {"ID", "MC", "ParentCode", "ZT"},
            // Top-level departments carry the parent code 0.
            {{TemplateAdmin::departmentId(), TemplateAdmin::departmentName(), 0, false}}};
}

SeedRows company() {
    return {"CompanyInfo",
            {"fAccountID", "fNatureMoney", "fDefaultPrice", "fIsAutoAlarm", "fIsAudit", "fIsMultiMoney",
             "fversion", "fCompanyName", "fStatus", "fAuditNum", "fExportModalRow", "fIsOrderKC",
             "fExcelPageSetup"},
            {{1, QStringLiteral("人民币"), 0, false, false, false, QStringLiteral("1.0"),
              QStringLiteral("华信科技有限公司"), 0, 1, 0, false, QStringLiteral("1.5,1.5,1,1,0.5,0.5")}}};
}

/// The column map of the Excel import into the archive register: the key column first, then the
/// columns the register shows, under their archive captions. "S" values are sent quoted.
SeedRows importMap() {
    struct Entry {
        const char* code;
        const char* name;
        const char* dataType;
    };
    constexpr Entry kEntries[] = {
        {"ItemNO", "档案编号", "S"}, {"ItemName", "档案名称", "S"}, {"ItemType", "档案类别", "S"},
        {"DjDate", "档案日期", "S"}, {"GG", "保密等级", "S"},       {"Config", "存放位置", "S"},
        {"BZ", "档案备注", "S"},
    };
    SeedRows map{"ExportCompTable", {"Code", "Name", "DataType", "Type", "NVSystem", "OrderIndex"}, {}};
    int order = 0;
    for (const Entry& entry : kEntries)
        map.rows.append({QString::fromLatin1(entry.code), QString::fromUtf8(entry.name),
                         QString::fromLatin1(entry.dataType), QStringLiteral("zc_Item"), QStringLiteral("zc"),
                         ++order});
    return map;
}

SeedRows categories() {
    return {"Pub_ItemType",
            {"ItemType", "TypeName", "ParentCode", "ZT"},
            {{1, QStringLiteral("文书档案"), QVariant(), false},
             {2, QStringLiteral("会计档案"), QVariant(), false}}};
}

} // namespace

QVector<SeedRows> templateRows(const QString& grantDate) {
    QVector<SeedRows> rows{departments()};
    rows += rightsSeedRows(grantDate);
    rows.append(company());
    rows.append(importMap());
    rows.append(categories());
    rows += listSeedRows();
    return rows;
}

} // namespace nv
