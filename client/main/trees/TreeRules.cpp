/*
 * Implements the tree windows' widget-free rules: which actions each dataset state enables, the
 * chooser settings for each kind, the duplicate-code statement and its check, and the category
 * list query.
 */
#include "TreeRules.h"

namespace nv {

TreeButtonStates treeButtonStates(DataSetState state) {
    // Only Edit and Insert count as editing. Browse or Inactive gives save and cancel false and
    // everything else true.
    const bool editing = state == DataSetState::Edit || state == DataSetState::Insert;
    TreeButtonStates s;
    s.save = s.cancel = editing;
    s.insert = s.del = s.print = s.modify = s.search = s.filter = s.exportData = !editing;
    return s;
}

std::optional<SearchKindSettings> searchKindSettings(const QString& kind) {
    // Lower-cased first, so "ItemType" and "ITEMTYPE" both match "itemtype".
    const QString k = kind.toLower();
    if (k == QLatin1String("itemtype"))
        return SearchKindSettings{QStringLiteral("pItemType"),
                                  QStringLiteral("TypeName"),
                                  QStringLiteral("ItemType"),
                                  QStringLiteral("TypeName"),
                                  QStringLiteral("ParentCode"),
                                  QStringLiteral("选择上级货品类别"),
                                  false};
    // Departments read provider pBm with ID as key and MC as name, and the flag makes the chooser
    // use the shared Bm.
    if (k == QLatin1String("depart"))
        return SearchKindSettings{QStringLiteral("pBm"),
                                  QStringLiteral("MC"),
                                  QStringLiteral("ID"),
                                  QStringLiteral("MC"),
                                  QStringLiteral("ParentCode"),
                                  QStringLiteral("选择上级部门"),
                                  true};
    if (k == QLatin1String("pub_project"))
        return SearchKindSettings{QStringLiteral("pPub_Project"),
                                  QStringLiteral("TypeName"),
                                  QStringLiteral("ItemType"),
                                  QStringLiteral("TypeName"),
                                  QStringLiteral("ParentCode"),
                                  QStringLiteral("选择上级名称"),
                                  false};
    return std::nullopt;
}

QString duplicateCodeSql(const QString& table, const QString& keyField, qint64 code) {
    // %1 is the table, %2 the key field (used twice) and %3 the number. ("Pub_ItemType",
    // "ItemType", 12) gives "select ItemType from Pub_ItemType where 1=1 and ItemType =  12 ".
    return QStringLiteral("select %2 from %1 where 1=1 and %2 =  %3 ").arg(table, keyField).arg(code);
}

// For a new record oldKey is empty, so any returned code counts. When editing record "12", a
// result of just "12" gives false, while "12" together with "13" gives true.
bool codeTakenByOther(const QStringList& returnedCodes, const QString& oldKey) {
    for (const QString& code : returnedCodes) {
        if (code != oldKey)
            return true;
    }
    return false;
}

QString categoryNamesSql() {
    return QStringLiteral("select TypeName from Pub_ItemType order by TypeName collate GBK");
}

} // namespace nv
