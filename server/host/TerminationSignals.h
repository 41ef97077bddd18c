#pragma once

#include "core/UniqueFd.h"

#include <QObject>

class QSocketNotifier;

namespace nv {

/// Turns SIGTERM and SIGINT into a Qt signal on the thread of the event loop, so that the server can
/// end cleanly (stop its sessions, release its lock) instead of dying in the middle of a request. The
/// signal handler only writes the signal number into a pipe; a socket notifier reads it. One instance
/// per process.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override; ///< restores the default handling

signals:
    /// SIGTERM or SIGINT arrived.
    void received(int signalNumber);

private:
    void readPipe();

    UniqueFd m_readEnd;
    UniqueFd m_writeEnd;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace nv
