#pragma once

// A settings folder of the client (NV_CLIENT_HOME) for the session tests, pointed at a test server.

#include "TestServer.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace nv::test {

/// A settings folder of the client for one test: NV_CLIENT_HOME points at it while it lives.
class ClientHome {
public:
    ClientHome();
    ~ClientHome();
    ClientHome(const ClientHome&) = delete;
    ClientHome& operator=(const ClientHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    /// Writes SysConfig.ini with these lines.
    void writeSysConfig(const QStringList& lines) const;
    /// SysConfig.ini naming the server on loopback.
    void pointAt(const TestServer& server) const;
    /// Creates the System folder, so that the login dialog does not take this for the first run.
    void markNotFirstRun() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

} // namespace nv::test
