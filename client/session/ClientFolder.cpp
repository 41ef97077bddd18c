#include "ClientFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace nv {

QString clientHomeFolder() {
    const QString overridden = qEnvironmentVariable("NV_CLIENT_HOME");
    if (!overridden.isEmpty()) {
        QDir().mkpath(overridden);
        return QDir::cleanPath(QDir(overridden).absolutePath());
    }
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(programFolder).isWritable())
        return QDir::cleanPath(programFolder);
    // An installed program lies in a folder its users cannot write: each user keeps own settings.
    const QString config = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                               .filePath(QStringLiteral("NvClient"));
    QDir().mkpath(config);
    return QDir::cleanPath(config);
}

QString clientHomePath(const QString& relativePath) {
    return QDir(clientHomeFolder()).filePath(relativePath);
}

} // namespace nv
