#pragma once

// The NvServer program started as an administrator starts it, on a loopback port of its choosing, for
// tests that talk to the real binary.

#include "wire/RemoteConnection.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <memory>

namespace nv::test {

inline QString serverProgram() {
    return qEnvironmentVariable("NV_BIN_DIR") + QStringLiteral("/NvServer");
}

/// One NvServer process on a loopback port of its choosing.
class ServerProcess {
public:
    explicit ServerProcess(
        const QString& dataDir, QStringList extra = {},
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        m_process.setProgram(serverProgram());
        QStringList arguments{QStringLiteral("--bind"),           QStringLiteral("127.0.0.1"),
                              QStringLiteral("--port"),           QStringLiteral("0"),
                              QStringLiteral("--data"),           dataDir,
                              QStringLiteral("--login-delay-ms"), QStringLiteral("0")};
        m_process.setArguments(arguments + extra);
        m_process.setProcessEnvironment(environment);
        m_process.start();
    }

    ~ServerProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    /// Waits for the line that says the server listens and takes its port from it.
    bool waitUntilListening(int timeoutMs = 30000) {
        static const QRegularExpression ready(
            QStringLiteral("NvServer listening on 127\\.0\\.0\\.1:(\\d+), data "));
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            const QRegularExpressionMatch match = ready.match(output());
            if (match.hasMatch()) {
                m_port = quint16(match.captured(1).toUInt());
                return true;
            }
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(100);
        }
        return false;
    }

    quint16 port() const { return m_port; }
    QProcess& process() { return m_process; }
    /// Everything written to standard output so far.
    QString output() {
        m_stdout += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_stdout);
    }
    QString errors() {
        m_stderr += m_process.readAllStandardError();
        return QString::fromUtf8(m_stderr);
    }

    /// A connection to the main object.
    std::unique_ptr<wire::RemoteConnection> connect() const {
        auto client = std::make_unique<wire::RemoteConnection>();
        client->setTimeout(20000);
        client->connectTo(QStringLiteral("127.0.0.1"), m_port, QLatin1String(wire::kMainObjectName),
                          QLatin1String(wire::kMainObjectGuid), 20000);
        return client;
    }

private:
    QProcess m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
    quint16 m_port = 0;
};

} // namespace nv::test
