#pragma once

#include "core/Error.h"
#include "wire/Protocol.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace nv {

struct ServerContext;
class ProviderCursor;
class ServerObject;

namespace wire {
class PacketWriter;
}

/// Answers the requests of one connection: the first names the object (hello), which is created here
/// and lives as long as the dispatcher, on the connection's thread; every later one is carried to that
/// object and answered with the codec. Rows of open and fetch are encoded straight from the database's
/// values. Failures become error answers carrying their message; nothing a request does ends the
/// server.
class RequestDispatcher {
public:
    /// Sends one answer frame's payload; false when the connection can no longer be written.
    using Send = std::function<bool(const QByteArray& payload)>;

    RequestDispatcher(ServerContext& context, qint64 maxFrameSize);
    ~RequestDispatcher();
    RequestDispatcher(const RequestDispatcher&) = delete;
    RequestDispatcher& operator=(const RequestDispatcher&) = delete;

    /// Decodes one request frame and answers it through `send` (a fetch of several packets sends
    /// several answers). Returns false when the connection must be closed after it: bye, a frame that
    /// is not a valid request, a refused or missing hello, or a failed send.
    [[nodiscard]] bool handle(QByteArrayView payload, const Send& send);

    /// The connection's object, once hello succeeded.
    ServerObject* object() const { return m_object.get(); }

private:
    bool hello(const wire::HelloRequest& request, const Send& send);
    bool dispatch(const wire::Request& request, const Send& send);
    bool open(const wire::OpenRequest& request, const Send& send);
    bool fetch(const wire::FetchRequest& request, const Send& send);
    /// Fills a packet from the cursor and finishes it; closes the provider's query and throws when a
    /// single row does not fit into a frame.
    QByteArray finishPacket(ProviderCursor& cursor, wire::PacketWriter& writer, const QString& provider,
                            int packetRows);

    ServerContext& m_context;
    qint64 m_maxFrameSize;
    std::unique_ptr<ServerObject> m_object;
    QHash<QString, int> m_packetRows; ///< rows per packet of each open query, by lower-case provider name
};

/// The error that answers a request which failed with the exception `error`: the server's own errors
/// with their message and code as they stand, a general text (with its code) for anything unexpected.
Error errorAnswerFor(const std::exception_ptr& error);

} // namespace nv
