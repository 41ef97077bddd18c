/*
 * Works out, for each named column of a provider's result or change set, how the resolver may use
 * it. Each name is matched to the base table's columns without regard to case. From that column's
 * type and flags, the withheld list and the provider's key, locating and not-written lists, the
 * code sets whether the column is written, locates rows, is a key, is auto-numbered or is a blob
 * or memo. columnFlags folds a finished role into the bits of a column description.
 */
#include "ColumnRoles.h"

#include "WithheldColumns.h"

#include <QSet>

namespace nv {

namespace {

bool listed(const QStringList& list, const QString& name) {
    return list.contains(name, Qt::CaseInsensitive);
}

} // namespace

QVector<ColumnRole> columnRoles(const ProviderDef& provider, const QStringList& names,
                                const ColumnList& baseColumns, const QString& baseTable) {
    QVector<ColumnRole> roles(names.size());
    // Holds case-folded names. A repeat, such as "ID" and then "id", keeps the default role at its
    // second position: baseIndex -1 and every flag false.
    QSet<QString> seen;
    // The key columns: listed keys, else listed locating columns, else the table's primary key.
    const QStringList& keyList = !provider.keys.isEmpty() ? provider.keys : provider.locating;
    for (int i = 0; i < names.size(); ++i) {
        const QString folded = names[i].toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        ColumnRole& role = roles[i];
        for (int b = 0; b < baseColumns.size(); ++b) {
            if (baseColumns[b].name.compare(names[i], Qt::CaseInsensitive) == 0) {
                role.baseIndex = b;
                break;
            }
        }
        if (role.baseIndex < 0) {
            // Only set when the base table's columns are known. With empty baseColumns every
            // column ends here with unknown false, and a name on the provider's not-written list
            // is never unknown.
            role.unknown = !baseColumns.isEmpty() && !listed(provider.notWritten, names[i]);
            continue; // joined or computed: never written, never locates
        }
        const ColumnInfo& base = baseColumns[role.baseIndex];
        role.baseName = base.name;
        role.baseType = base.type;
        role.autoNumber = base.type == FieldType::AutoNumber || base.has(ColumnAutoNumber);
        role.lob = base.type == FieldType::Blob || base.type == FieldType::Memo;
        role.withheld = isWithheldColumn(baseTable, base.name);
        const bool notWritten = role.withheld || listed(provider.notWritten, names[i]);
        role.update = !notWritten && !role.autoNumber;
        // Blob, memo and withheld columns never serve as keys. When the provider lists neither
        // keys nor locating columns, the base column's own key flag decides.
        role.key = !role.lob && !role.withheld &&
                   (keyList.isEmpty() ? base.has(ColumnKey) : listed(keyList, names[i]));
        // In mode All, every written non-blob column locates unless a locating list narrows it.
        // With locating {"ID"}, only ID locates. In the other modes only the key columns locate.
        if (provider.mode == UpdateMode::All)
            role.where = !role.lob && !notWritten &&
                         (provider.locating.isEmpty() || listed(provider.locating, names[i]));
        else
            role.where = role.key;
    }
    return roles;
}

std::uint8_t columnFlags(const ColumnRole& role) {
    std::uint8_t flags = 0;
    if (role.key)
        flags |= ColumnKey;
    if (role.autoNumber)
        flags |= ColumnAutoNumber;
    // Comes from update, so withheld, not-written and auto-number columns are read-only. So are
    // columns outside the base table, where update keeps its default of false.
    if (!role.update)
        flags |= ColumnReadOnly;
    return flags;
}

} // namespace nv
