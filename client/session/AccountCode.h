#pragma once

#include <QString>

namespace nv {

/// The longest account-set code the account-set table holds.
inline constexpr int kMaxAccountCodeLength = 50;

/// Whether `code` may name an account set: 1 to 50 ASCII letters and digits. The code names the
/// account set's folder on the server, so nothing else is accepted (the server checks it again).
bool isValidAccountCode(const QString& code);

} // namespace nv
