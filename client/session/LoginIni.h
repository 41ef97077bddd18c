#pragma once

#include <QString>

namespace nv {

/// The folder "System" in the client's settings folder; its absence marks the program's first run.
QString systemFolderPath();

/// System/Login.ini: the user code last typed into the login dialog, one section per computer.
QString loginIniPath();

/// The code remembered for `computerName` (key "uCode" of its section); empty when there is none.
QString readLastUserCode(const QString& computerName);

/// Remembers `code` for `computerName`. Throws ClientError when the file cannot be written.
void writeLastUserCode(const QString& computerName, const QString& code);

} // namespace nv
