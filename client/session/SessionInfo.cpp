/*
 * One function-static SessionInfo, created on first call, and the manual's address through
 * shippedFilePath.
 */
#include "SessionInfo.h"

#include "core/InstallLayout.h"

#include <QUrl>

namespace nv {

SessionInfo& sessionInfo() {
    static SessionInfo session;
    return session;
}

QString defaultHomePage() {
    return QUrl::fromLocalFile(shippedFilePath(QStringLiteral("manual/index.html"))).toString();
}

} // namespace nv
