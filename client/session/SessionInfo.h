#pragma once

#include <QString>

namespace nv {

/// The client's process-wide session record: where the server is, which account set and user the
/// session belongs to, the main window's work area, and the product's own texts. Filled step by step
/// by the start-up dialogs and read by every later window. Passwords are never kept here: the server
/// checks them (login, password change) and the client forgets what was typed.
struct SessionInfo {
    QString ServerHost; ///< the host confirmed in the server-address dialog, trimmed
    QString AccountNo;  ///< the chosen account set's code
    QString AccountName;
    qint64 UserId = 0;
    QString UserCode; ///< as stored in the user table, not as typed
    QString UserName;
    QString GroupName;
    QString ComputerName;
    /// The main window's work area (top + 15, left, client height − 50, client width − 20), stored
    /// when it is created; list windows size themselves from it.
    int WorkTop = 0;
    int WorkLeft = 0;
    int WorkHeight = 0;
    int WorkWidth = 0;
    QString ProductTitle = QStringLiteral("Norvik文件档案管理系统");
    QString ProductVersion = QStringLiteral(" V1.0");
    /// The address opened on the first run and by "访问主页": the user manual shipped with the client.
    QString HomePage;
};

/// The session record of this process. Code that can be tested receives a SessionInfo& instead.
SessionInfo& sessionInfo();

/// The address of the user manual that lies beside the program (manual/index.html), as a file URL.
QString defaultHomePage();

} // namespace nv
