/*
 * Decides whether an editing user may assign a group by counting, on the server, the menus and
 * actions the group has beyond the editing user's own group.
 */
#include "UserRules.h"

#include "client/data/SqlHelpers.h"
#include "client/data/SqlQuote.h"

namespace nv {

bool isSysUserCode(const QString& code) {
    return code.toUpper() == QLatin1String("SYS");
}

QString missingMenusSql(const QString& group, const QString& ownGroup) {
    return QStringLiteral(
               "select count(*) from AppGroupMenu where gName = %1 and mName not in (select mName from "
               "AppGroupMenu where gName = %2)")
        .arg(QuotedStr(group), QuotedStr(ownGroup));
}

QString missingActionsSql(const QString& group, const QString& ownGroup) {
    const QString g = QuotedStr(group);
    const QString own = QuotedStr(ownGroup);
    // An action counts as usable by a group when its menu belongs to the group and its menu and
    // action names, joined, are not listed in AppGroupAction for that group.
    return QStringLiteral(
               "select count(*) from AppAction where mName in (select mName from AppGroupMenu where "
               "gname = %1) and mName+aName not in (select mName+aName from AppGroupAction where gname = "
               "%1) and mName+aName not in (select mName+aName from appaction where mname in (select "
               "mname from appgroupMenu where gname=%2) and mName+aName not in (select mName+aName from "
               "AppGroupAction where gName=%2))")
        .arg(g, own);
}

bool HavePopedom(TData& data, const QString& userCode, qint64 userId, const QString& group) {
    if (userCode == QLatin1String("SYS"))
        return true;
    const QString ownGroup =
        QueryValue(data, QStringLiteral("select gName from AppUser where ID=") + QString::number(userId))
            .toString();
    // Menus are checked first; the action count runs only when no menu is missing.
    if (QueryValue(data, missingMenusSql(group, ownGroup)).toLongLong() != 0)
        return false;
    return QueryValue(data, missingActionsSql(group, ownGroup)).toLongLong() == 0;
}

} // namespace nv
