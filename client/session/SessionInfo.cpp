#include "SessionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

namespace nv {

SessionInfo& sessionInfo() {
    static SessionInfo session;
    return session;
}

QString defaultHomePage() {
    const QString manual =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("manual/index.html"));
    return QUrl::fromLocalFile(manual).toString();
}

} // namespace nv
