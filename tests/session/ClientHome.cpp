/*
 * Gives each test its own client settings folder: the constructor saves NV_CLIENT_HOME and points
 * it at a fresh temporary folder, and the destructor restores the saved value. The writers then
 * drop SysConfig.ini or a System folder into that folder.
 */
#include "ClientHome.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace nv::test {

ClientHome::ClientHome() : m_previous(qgetenv("NV_CLIENT_HOME")) {
    qputenv("NV_CLIENT_HOME", m_dir.path().toLocal8Bit());
}

ClientHome::~ClientHome() {
    // An empty saved value, whether the variable was unset or set to empty, ends with the variable
    // unset.
    if (m_previous.isEmpty())
        qunsetenv("NV_CLIENT_HOME");
    else
        qputenv("NV_CLIENT_HOME", m_previous);
}

void ClientHome::writeSysConfig(const QStringList& lines) const {
    QFile file(filePath(QStringLiteral("SysConfig.ini")));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write SysConfig.ini");
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

void ClientHome::pointAt(const TestServer& server) const {
    writeSysConfig({QStringLiteral("[hostname]"), QStringLiteral("hostname=127.0.0.1"),
                    QStringLiteral("Port=%1").arg(server.port())});
}

void ClientHome::markNotFirstRun() const {
    QDir(path()).mkpath(QStringLiteral("System"));
}

} // namespace nv::test
