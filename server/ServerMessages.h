#pragma once

// The texts with which the server core refuses or reports a request. They travel to the client as the
// error text of the call and are shown there as they stand.

#include <QString>

namespace nv::msg {

/// A statement the statement rule refused, as the engine reports a cancelled command.
inline QString statementCancelled() {
    return QStringLiteral("Operation cancelled.");
}

// ---- Providers -----------------------------------------------------------------------------------

inline QString noCommandText() {
    return QStringLiteral("Command text was not set for the command object.");
}
inline QString closedDataset() {
    return QStringLiteral("Cannot perform this operation on a closed dataset");
}
inline QString fieldNotFound(const QString& name) {
    return QStringLiteral("Field '%1' not found.").arg(name);
}
inline QString fieldNotWritable(const QString& name) {
    return QStringLiteral("Field '%1' cannot be modified.").arg(name);
}
inline QString providerNotFound(const QString& name) {
    return QStringLiteral("Provider \"%1\" not found.").arg(name);
}
inline QString providerUnavailable(const QString& name) {
    return QStringLiteral("数据提供者“%1”在本系统中不可用：它所属的功能模块不在本系统中。").arg(name);
}
inline QString componentNotFound(const QString& name) {
    return QStringLiteral("Component \"%1\" not found.").arg(name);
}

// ---- Change sets ---------------------------------------------------------------------------------

inline QString noKey() {
    return QStringLiteral("Unable to find record.  No key specified");
}
inline QString recordChanged() {
    return QStringLiteral("Record not found or changed by another user");
}
inline QString moreThanOneRecord() {
    return QStringLiteral("Update affected more than 1 record.");
}
/// A row that was written but rolled back because more rows failed than the client allowed.
inline QString notApplied() {
    return QStringLiteral("本批修改出错过多，未保存。");
}

// ---- Login ---------------------------------------------------------------------------------------

/// Any request but those allowed before login, before a successful login.
inline QString loginRequired() {
    return QStringLiteral("请先登录。");
}
/// The login dialog's own texts, so that the client can show them as they stand and count the two
/// kinds of failure apart.
inline QString unknownUserCode() {
    return QStringLiteral("无效的用户代码,请重新输入!");
}
inline QString wrongPassword() {
    return QStringLiteral("无效的密码, 请重新输入!");
}
/// The password dialog's text for a wrong old password.
inline QString wrongOldPassword() {
    return QStringLiteral("原口令输入错误，不能成功修改！");
}
inline QString noAccountSetChosen() {
    return QStringLiteral("未选择帐套，请先选择帐套。");
}

// ---- Account sets --------------------------------------------------------------------------------

inline QString accountSetNotFound() {
    return QStringLiteral("帐套不存在 (the account set was not found).");
}
inline QString accountInUse() {
    return QStringLiteral("删除帐套出错，帐套正在使用！");
}
inline QString wrongSysPassword() {
    return QStringLiteral("帐套的SYS用户密码错误，不能删除帐套。");
}
inline QString noSysUser() {
    return QStringLiteral("帐套中没有SYS用户，无法核对密码，不能删除帐套。");
}
inline QString accountNameEmpty() {
    return QStringLiteral("帐套名称不能为空");
}
inline QString accountListRenameOnly() {
    return QStringLiteral("帐套列表只能修改帐套名称；新建和删除帐套请使用帐套管理。");
}

// ---- Report object -------------------------------------------------------------------------------

inline QString noMainSession() {
    return QStringLiteral("报表对象找不到同一客户端的主连接，请先连接主对象。");
}

} // namespace nv::msg
