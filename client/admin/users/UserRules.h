#pragma once

#include <QString>

namespace nv {

class TData;

/// Whether a user code names the built-in administrator, in any letter case ("SYS", "sys", "Sys").
bool isSysUserCode(const QString& code);

/// The count of menus that `group` has and `ownGroup` lacks.
QString missingMenusSql(const QString& group, const QString& ownGroup);
/// The count of actions usable by `group` that `ownGroup` cannot use.
QString missingActionsSql(const QString& group, const QString& ownGroup);

/// The group check of the user editor: whether the editing user (code and ID) may put users into
/// `group`, i.e. the group's menus and actions do not exceed those of the editing user's own group.
/// Only the code "SYS" spelt exactly so takes the shortcut; other spellings run the two counts.
/// Group names go into the statements quoted. Server refusals reach the caller.
bool HavePopedom(TData& data, const QString& userCode, qint64 userId, const QString& group);

} // namespace nv
