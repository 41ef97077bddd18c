/*
 * Builds and runs the statements that decide whether a record may be deleted. referenceQuery maps
 * a kind to a union of count(*) selects over the tables that point at the record, with the key
 * inserted as text. FindReferences runs that union on a pooled dataset and returns the kind's
 * message as soon as one row counts more than zero.
 */
#include "ReferenceCheck.h"

#include "DataSetPool.h"
#include "SqlQuote.h"

#include <QRegularExpression>

namespace nv {

namespace {

const QString kReferenced = QStringLiteral("该数据已被引用,不能删除！");

/// A key in a number position: an integer as it stands, anything else as a quoted literal.
QString numberKey(const QString& key) {
    // Static, so the pattern is compiled once. "42" and "-7" pass unchanged, while "4a" or "1.5"
    // is quoted.
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    return integer.match(key).hasMatch() ? key : QuotedStr(key);
}

/// " select count(*) from <table> where <column> = <key>" for each pair, joined by " union ".
QString countUnion(std::initializer_list<std::pair<const char*, const char*>> sources, const QString& key) {
    QStringList parts;
    for (const auto& [table, column] : sources)
        parts.append(QStringLiteral(" select count(*) from %1 where %2 = ")
                         .arg(QLatin1String(table), QLatin1String(column)) +
                     key);
    return parts.join(QStringLiteral(" union "));
}

} // namespace

std::optional<ReferenceQuery> referenceQuery(const QString& kind, const QString& key) {
    const QString upper = kind.toUpper();
    // Computed once for the number-position columns; the text columns gName and gMemo quote the
    // raw key instead.
    const QString k = numberKey(key);
    if (upper == QLatin1String("HP"))
        return ReferenceQuery{countUnion({{"CGSH", "hpid"}, {"XSKD", "hpid"}, {"KCPD", "hpid"}}, k),
                              kReferenced};
    if (upper == QLatin1String("HPLB"))
        return ReferenceQuery{countUnion({{"HP", "hplbid"}}, k), kReferenced};
    if (upper == QLatin1String("CUST"))
        return ReferenceQuery{countUnion({{"XSKDZB", "khid"}, {"XSTHZB", "khid"}}, k), kReferenced};
    if (upper == QLatin1String("CK"))
        return ReferenceQuery{countUnion({{"CGSHZB", "ckid"},
                                          {"LLZB", "ckid"},
                                          {"KCPDZB", "ckid"},
                                          {"CKDBZB", "DCCID"},
                                          {"CKDBZB", "DRCID"}},
                                         k),
                              QStringLiteral("仓库可能被单据引用,不能删除！")};
    if (upper == QLatin1String("PUR"))
        return ReferenceQuery{countUnion({{"CGSHZB", "gysid"}, {"CGTHZB", "gysid"}}, k), kReferenced};
    if (upper == QLatin1String("ITEMTYPE")) {
        // Archive items name their category (zc_Item.ItemType holds the category's TypeName).
        return ReferenceQuery{countUnion({{"hp", "hplbid"}}, k) +
                                  QStringLiteral(" union  select count(*) from zc_Item where ItemType in "
                                                 "(select TypeName from Pub_ItemType where ItemType = ") +
                                  k + QLatin1Char(')'),
                              kReferenced};
    }
    // Three unions are joined by hand here because the gMemo part compares against the quoted raw
    // key. For key 5, CK and YG test "= 5" while AppUserGroup tests gMemo against a quoted
    // literal.
    if (upper == QLatin1String("DEPT"))
        return ReferenceQuery{countUnion({{"CK", "F1"}}, k) + QStringLiteral(" union ") +
                                  countUnion({{"AppUserGroup", "gMemo"}}, QuotedStr(key)) +
                                  QStringLiteral(" union ") + countUnion({{"YG", "bmid"}}, k),
                              QStringLiteral("部门可能被【仓库，员工，用户组】引用,不能删除！")};
    if (upper == QLatin1String("YHZ"))
        return ReferenceQuery{countUnion({{"AppUser", "gName"}}, QuotedStr(key)),
                              QStringLiteral("用户组被【用户管理】引用,不能删除！")};
    return std::nullopt;
}

std::optional<QString> FindReferences(TData& data, const QString& kind, const QString& key) {
    const std::optional<ReferenceQuery> query = referenceQuery(kind, key);
    if (!query)
        return std::nullopt;
    PooledDataSet counts(data);
    ClientDataSet& result = counts.open(query->sql);
    // The loop stops at the first row with a positive count. An empty result, like all-zero
    // counts, means no references.
    for (result.first(); !result.eof(); result.next())
        if (result.field(0).asFloat() > 0)
            return query->message;
    return std::nullopt;
}

} // namespace nv
