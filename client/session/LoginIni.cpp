/*
 * Places Login.ini in the System folder of the client home and keeps the last user code as key
 * uCode in a section named after the computer.
 */
#include "LoginIni.h"

#include "ClientFolder.h"
#include "IniFile.h"

#include <QDir>

namespace nv {

QString systemFolderPath() {
    return clientHomePath(QStringLiteral("System"));
}

QString loginIniPath() {
    return QDir(systemFolderPath()).filePath(QStringLiteral("Login.ini"));
}

QString readLastUserCode(const QString& computerName) {
    return readIniValue(loginIniPath(), computerName, QStringLiteral("uCode"));
}

void writeLastUserCode(const QString& computerName, const QString& code) {
    // The System folder is created first so the file has a folder to be written into.
    QDir().mkpath(systemFolderPath());
    writeIniValue(loginIniPath(), computerName, QStringLiteral("uCode"), code);
}

} // namespace nv
