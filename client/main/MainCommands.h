#pragma once

#include <QSet>
#include <QString>

namespace nv {

/// Whether an entry is governed by function rights: its name begins with "mnu" (case-sensitive).
bool isGovernedCommand(const QString& name);

/// The enabled state function rights give a governed entry: the user "SYS" (in any letter case)
/// keeps every entry enabled; any other user has exactly those entries whose name is among the
/// object names granted to the group (compared exactly, case-sensitively).
bool rightEnables(const QString& name, const QString& userCode, const QSet<QString>& granted);

/// The statement that reads the rights of a user group; the group name is quoted with inner quotes
/// doubled, so a group name never changes what the statement does.
QString groupRightsSql(const QString& groupName);

} // namespace nv
