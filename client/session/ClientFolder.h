#pragma once

#include <QString>

namespace nv {

/// The folder that holds the client's settings files (SysConfig.ini, System/Login.ini,
/// System/SystemSet.ini): the variable NV_CLIENT_HOME when it is set; otherwise the program's own
/// folder when it can be written to; otherwise (an installed package) the user's configuration
/// folder for the client, created when missing. Without a trailing separator.
QString clientHomeFolder();

/// `relativePath` inside clientHomeFolder().
QString clientHomePath(const QString& relativePath);

} // namespace nv
