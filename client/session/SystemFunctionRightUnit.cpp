/*
 * Works out the logged-in user's department scope. SetScope reads the root department of the
 * user's group, walks the BM parent links to collect that root's subtree, and rebuilds the ID
 * list, the department query and its aliased source from it. Names are collected later by
 * GetDeptNames, after SetScope has cleared them. All queries share the data module's Tmp dataset,
 * which a ClosingGuard closes after each use. Until SetScope runs for a user other than SYS, the
 * members hold sub-selects over all departments.
 */
#include "SystemFunctionRightUnit.h"

#include "CommaText.h"
#include "client/data/DataSetScope.h"
#include "client/data/Dm.h"
#include "client/data/SqlQuote.h"

#include <QSet>
#include <algorithm>

namespace nv {

namespace {

const QString kDeptQuery =
    QStringLiteral(" SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID");
const QString kDeptRows = QStringLiteral(" select ID, ParentCode,MC  from bm");

bool sameId(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TSystemFunctionRight::TSystemFunctionRight(TData& data)
    : m_data(data), m_scopeIdList(QStringLiteral(" select id from bm ")),
      m_scopeNameList(QStringLiteral(" select mc from bm ")), m_deptQuery(kDeptQuery),
      m_deptSource(QStringLiteral(" BM C ")) {}

void TSystemFunctionRight::SetScope(const QString& userCode, const QString& groupName) {
    // SYS keeps whatever values the members already hold.
    if (userCode.toUpper() == QLatin1String("SYS"))
        return;
    // Cleared so GetDeptNames works the names out again for the new root.
    m_scopeNameList.clear();
    {
        ClientDataSet& tmp = m_data.Tmp;
        ClosingGuard closing(tmp);
        reopenWith(tmp, QStringLiteral(" select top 1 bmid  from AppUserGroup where gName=") +
                            QuotedStr(groupName));
        m_scopeRootId = tmp.isEmpty() ? QString() : tmp.field(0).asString();
    }
    // IDs are joined without quotes; for example IDs 3 and 5 give "3,5", spliced into "where C.ID
    // in (3,5)".
    m_scopeIdList = commaText(CollectSubtree(m_scopeRootId, QStringLiteral("id"), kDeptRows));
    m_deptQuery = kDeptQuery + QStringLiteral(" where C.ID in (") + m_scopeIdList + QStringLiteral(")");
    // Parenthesised with alias C, the restricted query can stand where windows would otherwise use
    // " BM C ".
    m_deptSource = QStringLiteral("(") + m_deptQuery + QStringLiteral(") C");
}

QString TSystemFunctionRight::GetDeptNames() {
    // An empty text counts as not yet worked out, so a scope without names queries again on each
    // call.
    if (m_scopeNameList.isEmpty())
        m_scopeNameList = commaText(CollectSubtree(m_scopeRootId, QStringLiteral("mc"), kDeptRows));
    return m_scopeNameList;
}

QStringList TSystemFunctionRight::CollectSubtree(const QString& rootId, const QString& fieldName,
                                                 const QString& sql) {
    ClientDataSet& tmp = m_data.Tmp;
    ClosingGuard closing(tmp);
    reopenWith(tmp, sql);
    tmp.fetchAll();
    const Field& idField = tmp.fieldByName(QStringLiteral("ID"));
    const Field& parentField = tmp.fieldByName(QStringLiteral("ParentCode"));
    const Field& valueField = tmp.fieldByName(fieldName);
    // Names are quoted so they can stand in an SQL IN list; IDs stay bare.
    const bool quoteValues = fieldName.toUpper() == QLatin1String("MC");

    // The walk needs every row, the list keeps the rows' order: read them all first.
    std::vector<DeptLink> rows;
    QStringList values;
    rows.reserve(std::size_t(tmp.recordCount()));
    for (tmp.first(); !tmp.eof(); tmp.next()) {
        rows.push_back({idField.asString(), parentField.asString()});
        values.append(quoteValues ? QuotedStr(valueField.asString()) : valueField.asString());
    }

    QStringList result;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (sameId(rows[i].id, rootId) || IsInSubtree(rows, rootId, rows[i].parentCode))
            result.append(values.at(qsizetype(i)));
    return result;
}

bool TSystemFunctionRight::IsInSubtree(const std::vector<DeptLink>& rows, const QString& rootId,
                                       const QString& parentCode) {
    QString current = parentCode;
    QSet<QString> passed;
    // "0" and an empty code mark the top of the tree.
    while (current != QLatin1String("0") && !current.isEmpty()) {
        if (sameId(current, rootId))
            return true;
        // Codes are upper-cased so the cycle check ignores case, as sameId does.
        if (passed.contains(current.toUpper()))
            return false; // a cycle that does not contain the root
        passed.insert(current.toUpper());
        // Each step searches all rows, so a walk costs about rows × depth comparisons.
        const auto parent = std::find_if(rows.begin(), rows.end(),
                                         [&](const DeptLink& row) { return sameId(row.id, current); });
        if (parent == rows.end())
            return false; // the parent names no department
        current = parent->parentCode;
    }
    return false;
}

} // namespace nv
