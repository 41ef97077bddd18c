#pragma once

#include "Listener.h"
#include "core/UniqueFd.h"

#include <QThread>
#include <atomic>
#include <functional>

namespace nv {

struct ServerContext;

/// One client connection on a thread of its own: takes over the accepted socket, creates the object
/// that the first request names and answers requests one by one until the client says bye, closes,
/// stays silent past the idle timeout, sends something that is not the protocol, or the server stops.
/// The object and the socket live and die on this thread.
class Session : public QThread {
public:
    /// `ended` is called on the session's thread when it has finished with its connection.
    Session(ServerContext& context, qintptr socketDescriptor, const ListenerSettings& settings,
            std::function<void()> ended);
    ~Session() override;

    /// Asks the session to end; it closes its connection within one read slice (or as soon as the
    /// request it is running returns) and its thread finishes.
    void requestStop() { m_stop.store(true); }

protected:
    void run() override;

private:
    void serve();

    ServerContext& m_context;
    UniqueFd m_descriptor; ///< until the socket takes it over
    ListenerSettings m_settings;
    std::function<void()> m_ended;
    std::atomic<bool> m_stop{false};
};

} // namespace nv
