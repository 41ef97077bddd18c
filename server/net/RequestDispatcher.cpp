/*
 * Turns each request frame of one connection into answer frames. handle decodes the payload and
 * insists on a hello first, which creates the connection's server object; after that, dispatch
 * visits the request variant, hands it to that object and encodes the result with the wire codec.
 * Open and fetch stream rows through finishPacket, which fills a packet from the query's cursor
 * under a byte budget and refuses a packet bigger than a frame. The rows per packet chosen at open
 * are kept by provider name for later fetches of that query, and close drops them. Exceptions from
 * a request become error answers through errorAnswerFor.
 */
#include "RequestDispatcher.h"

#include "PacketEncoder.h"
#include "server/Dms.h"
#include "server/ServerContext.h"
#include "server/ServerMessages.h"
#include "server/ServerObject.h"
#include "wire/AnswerCodec.h"
#include "wire/PacketWriter.h"
#include "wire/RequestCodec.h"
#include "wire/WireError.h"

#include <QDebug>

namespace nv {

namespace {

// Lets std::visit take a set of lambdas as one visitor: the struct inherits each lambda's call
// operator, and the deduction guide below lets Overloaded{...} be written without template
// arguments.
template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

QString helloFirst() {
    return QStringLiteral("The first request of a connection must name the server object (hello).");
}

QString helloTwice() {
    return QStringLiteral("The server object of this connection has already been named.");
}

QString internalError() {
    return QStringLiteral("服务器内部错误。");
}

// The limit goes into %1, so with a frame limit of 1000 the text names 1000 bytes.
QString rowTooLarge(qint64 limit) {
    return QStringLiteral("A row of this result is larger than the largest frame (%1 bytes) and cannot be "
                          "sent; the query has been closed.")
        .arg(limit);
}

} // namespace

// Rethrows the stored exception to sort it by type. std::bad_alloc derives from std::exception, so
// its catch must come first or it would get the internal-error answer. Other exceptions are logged
// with their text, but the answer carries only the general text.
Error errorAnswerFor(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        // Only message and code are copied, so the answer is a plain Error whatever subclass was
        // thrown.
        return Error(e.message(), e.code());
    } catch (const std::bad_alloc&) {
        return Error(QStringLiteral("服务器内存不足。"), errc::outOfMemory);
    } catch (const std::exception& e) {
        qWarning("NvServer: request failed unexpectedly: %s", e.what());
        return Error(internalError(), errc::internalError);
    } catch (...) {
        qWarning("NvServer: request failed with an unknown exception");
        return Error(internalError(), errc::internalError);
    }
}

namespace {

QByteArray errorAnswerPayload(const std::exception_ptr& error) {
    const Error answer = errorAnswerFor(error);
    return wire::encodeErrorAnswer(answer.message(), answer.code());
}

} // namespace

RequestDispatcher::RequestDispatcher(ServerContext& context, qint64 maxFrameSize)
    : m_context(context), m_maxFrameSize(maxFrameSize) {}

RequestDispatcher::~RequestDispatcher() = default;

// Decoding errors and a missing hello return false, so the connection closes after the error
// answer. Failures of a request after hello are answered instead, and the result of that send
// decides whether the connection stays open.
bool RequestDispatcher::handle(QByteArrayView payload, const Send& send) {
    wire::Request request;
    try {
        request = wire::decodeRequest(payload);
    } catch (const wire::ProtocolError& error) {
        // The byte stream can no longer be trusted: answer, then close.
        send(wire::encodeErrorAnswer(error.message(), error.code()));
        return false;
    }
    // m_object stays null until a hello succeeds, because hello resets it on failure.
    if (!m_object) {
        if (const auto* helloRequest = std::get_if<wire::HelloRequest>(&request))
            return hello(*helloRequest, send);
        send(wire::encodeErrorAnswer(helloFirst(), errc::helloRequired));
        return false;
    }
    try {
        return dispatch(request, send);
    } catch (...) {
        // Also ends a fetch series that failed after some of its packets went out.
        return send(errorAnswerPayload(std::current_exception()));
    }
}

bool RequestDispatcher::hello(const wire::HelloRequest& request, const Send& send) {
    wire::HelloAnswer answer;
    try {
        // Any throw here, including from reading the session token, resets m_object and answers
        // with the error; returning false then closes the connection.
        m_object = createServerObject(m_context, request);
        if (const auto* datas = dynamic_cast<const TDatas*>(m_object.get()))
            answer.session = datas->GetSessionToken();
        else
            answer.session = request.mainSession; // a report object works for its client's main session
    } catch (...) {
        m_object.reset();
        send(errorAnswerPayload(std::current_exception()));
        return false;
    }
    return send(wire::encodeHelloAnswer(answer));
}

bool RequestDispatcher::dispatch(const wire::Request& request, const Send& send) {
    // Never null here: handle calls dispatch only after a successful hello.
    ServerObject& object = *m_object;
    return std::visit(
        Overloaded{
            [&](const wire::HelloRequest&) {
                return send(wire::encodeErrorAnswer(helloTwice(), errc::helloRequired));
            },
            [&](const wire::CallRequest& r) { return send(wire::encodeValueAnswer(object.call(r))); },
            [&](const wire::OpenRequest& r) { return open(r, send); },
            [&](const wire::FetchRequest& r) { return fetch(r, send); },
            [&](const wire::BlobRequest& r) { return send(wire::encodeValueAnswer(object.blob(r))); },
            [&](const wire::ExecuteRequest& r) { return send(wire::encodeExecuteAnswer(object.execute(r))); },
            [&](const wire::ApplyRequest& r) { return send(wire::encodeApplyAnswer(object.apply(r))); },
            [&](const wire::ApplyAllRequest& r) {
                return send(wire::encodeApplyAllAnswer(object.applyAll(r)));
            },
            [&](const wire::CloseRequest& r) {
                object.close(r);
                // Removed under the same lower-case key that open used, so a later fetch of this
                // provider finds no stored packet size.
                m_packetRows.remove(r.provider.toLower());
                return send(wire::encodeDoneAnswer());
            },
            [&](const wire::ByeRequest&) {
                // The done answer goes out first, then false tells the session to close the
                // connection.
                send(wire::encodeDoneAnswer());
                return false;
            },
        },
        request);
}

QByteArray RequestDispatcher::finishPacket(ProviderCursor& cursor, wire::PacketWriter& writer,
                                           const QString& provider, int packetRows) {
    // Half the frame limit leaves room for the row that crosses the budget; only a single row larger
    // than that can still overflow a frame.
    writeCursorRows(cursor, writer, packetRows, qsizetype(m_maxFrameSize / 2));
    QByteArray payload = writer.finish(cursor.atEnd());
    // The query is closed before the throw, so its cursor is not left half-read. handle turns the
    // exception into the rowTooLarge error answer.
    if (payload.size() > m_maxFrameSize) {
        m_object->close({provider});
        throw EngineError(rowTooLarge(m_maxFrameSize), errc::rowTooLarge);
    }
    return payload;
}

bool RequestDispatcher::open(const wire::OpenRequest& request, const Send& send) {
    ProviderCursor& cursor = m_object->openCursor(request);
    // Lower-casing the key lets fetch and close find the entry whatever case the client uses in
    // the provider name.
    m_packetRows.insert(request.provider.toLower(), request.packetRows);
    wire::PacketWriter writer(cursor.columns());
    // The open answer already carries the first packet; finish is told whether the cursor reached
    // its end.
    return send(finishPacket(cursor, writer, request.provider, request.packetRows));
}

bool RequestDispatcher::fetch(const wire::FetchRequest& request, const Send& send) {
    // -1 when no size was recorded for this provider; it is passed on to writeCursorRows as it is.
    const int packetRows = m_packetRows.value(request.provider.toLower(), -1);
    // Read-ahead: up to `packets` answers back to back, ending after the last rows.
    for (int sent = 0; sent < request.packets; ++sent) {
        ProviderCursor* cursor = m_object->cursor(request.provider);
        // This throw reaches handle, which answers with the error; when earlier packets of the
        // series have gone out, that answer ends the series.
        if (!cursor)
            throw EngineError(msg::closedDataset(), errc::datasetClosed);
        wire::PacketWriter writer(int(cursor->columns().size()));
        // A failed send stops the series at once, and false closes the connection.
        if (!send(finishPacket(*cursor, writer, request.provider, packetRows)))
            return false;
        if (cursor->atEnd())
            break;
    }
    return true;
}

} // namespace nv
