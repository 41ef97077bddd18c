#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace nv {

class TData;

/// The logged-in user's data scope: the department of the user's group and every department below it
/// in the department tree (BM). The scope is kept as pieces of SQL text that list windows splice into
/// their statements; for "SYS" the pieces stand for all departments. The texts keep their blanks
/// exactly, since windows concatenate them as they are.
///
/// Queries run on the data module's general dataset Tmp, which is closed again after each use.
class TSystemFunctionRight {
public:
    /// A department row as the subtree walk needs it.
    struct DeptLink {
        QString id;
        QString parentCode;
    };

    /// Sets the values for "SYS" (every department); runs no query.
    explicit TSystemFunctionRight(TData& data);

    /// Restricts the scope to the subtree of the department of `groupName`, unless `userCode` is
    /// "SYS" in any letter case (then nothing changes and no query runs). Server refusals reach the
    /// caller as wire::RemoteError.
    void SetScope(const QString& userCode, const QString& groupName);

    /// The names of the departments in scope, each in single quotes, as comma text; worked out on the
    /// first call and kept. For "SYS": a sub-select over all department names.
    QString GetDeptNames();

    /// The value of field `fieldName` of every row of `sql` (which must deliver ID and ParentCode) whose
    /// ID is `rootId` or which lies below it, in the order of the rows. Values of the field "MC" (in any
    /// letter case) come in single quotes, inner quotes doubled.
    QStringList CollectSubtree(const QString& rootId, const QString& fieldName, const QString& sql);

    /// Whether the walk up the parent codes from `parentCode` reaches `rootId` (IDs compared without
    /// regard to case). The walk stops, with the row outside, at "0", at an empty code, at a code that
    /// names no row, and when it comes back to a code it has already passed (a cycle).
    static bool IsInSubtree(const std::vector<DeptLink>& rows, const QString& rootId,
                            const QString& parentCode);

    const QString& ScopeRootId() const { return m_scopeRootId; }
    const QString& ScopeIdList() const { return m_scopeIdList; }
    /// As far as it has been worked out (see GetDeptNames).
    const QString& ScopeNameList() const { return m_scopeNameList; }
    const QString& DeptQuery() const { return m_deptQuery; }
    /// The departments in scope under the alias C, ready to follow "from".
    const QString& DeptSource() const { return m_deptSource; }

private:
    TData& m_data;
    QString m_scopeRootId;
    QString m_scopeIdList;
    QString m_scopeNameList;
    QString m_deptQuery;
    QString m_deptSource;
};

} // namespace nv
