#include "Session.h"

#include "FrameChannel.h"
#include "RequestDispatcher.h"
#include "server/ServerObject.h"
#include "wire/AnswerCodec.h"
#include "wire/WireError.h"

#include <QTcpSocket>

namespace nv {

Session::Session(ServerContext& context, qintptr socketDescriptor, const ListenerSettings& settings,
                 std::function<void()> ended)
    : m_context(context), m_descriptor(int(socketDescriptor)), m_settings(settings),
      m_ended(std::move(ended)) {
    setObjectName(QStringLiteral("NvSession"));
}

Session::~Session() {
    requestStop();
    wait();
}

void Session::run() {
    try {
        serve();
    } catch (...) {
        // serve() answers every failure itself; nothing may escape the thread and end the server.
        qWarning("NvServer: %s", qPrintable(errorAnswerFor(std::current_exception()).message()));
    }
    if (m_ended)
        m_ended();
}

void Session::serve() {
    QTcpSocket socket;
    UniqueFd descriptor = std::move(m_descriptor); // closed on return unless the socket takes it
    if (!socket.setSocketDescriptor(descriptor.get()))
        return;
    descriptor.handedOver(); // the socket closes it now
    // Requests and answers alternate: small frames must not wait for acknowledgements.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Small frames and a short deadline until the hello; small frames until login.
    FrameChannel channel(socket, qMin(m_settings.preLoginFrameSize, m_settings.maxFrameSize),
                         m_settings.helloTimeoutMs, m_stop);
    // Declared after the socket: the object goes first, still on this thread.
    RequestDispatcher dispatcher(m_context, m_settings.maxFrameSize);
    const RequestDispatcher::Send send = [&channel](const QByteArray& payload) {
        return channel.send(payload);
    };

    for (;;) {
        QByteArray payload;
        FrameChannel::Read status = FrameChannel::Read::Closed;
        try {
            status = channel.read(payload);
        } catch (const wire::ProtocolError& error) {
            // An oversized frame: the rest of the stream cannot be read. The answer is a courtesy: the
            // connection closes whether or not it gets through.
            [[maybe_unused]] const bool answered =
                channel.send(wire::encodeErrorAnswer(error.message(), error.code()));
            channel.closeGracefully();
            return;
        }
        switch (status) {
        case FrameChannel::Read::Frame:
            if (!dispatcher.handle(payload, send)) {
                channel.closeGracefully();
                return;
            }
            channel.setLimits(dispatcher.object() && dispatcher.object()->admitsLargeFrames()
                                  ? m_settings.maxFrameSize
                                  : qMin(m_settings.preLoginFrameSize, m_settings.maxFrameSize),
                              m_settings.idleTimeoutMs);
            break;
        case FrameChannel::Read::Idle:
            channel.closeGracefully();
            return;
        case FrameChannel::Read::Closed:
        case FrameChannel::Read::Stopped:
            channel.abort();
            return;
        }
    }
}

} // namespace nv
