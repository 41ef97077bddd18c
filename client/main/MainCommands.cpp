/*
 * Decides which main-window entries function rights govern and enable, and builds the query that
 * reads a group's granted rights.
 */
#include "MainCommands.h"

#include "client/data/SqlQuote.h"

namespace nv {

bool isGovernedCommand(const QString& name) {
    return name.startsWith(QLatin1String("mnu"), Qt::CaseSensitive);
}

bool rightEnables(const QString& name, const QString& userCode, const QSet<QString>& granted) {
    // toUpper lets "sys" or "Sys" pass as well.
    if (userCode.toUpper() == QLatin1String("SYS"))
        return true;
    return granted.contains(name);
}

QString groupRightsSql(const QString& groupName) {
    return QStringLiteral("select * from Sys_GroupFuncRight where UserGroupNo = ") + QuotedStr(groupName);
}

} // namespace nv
