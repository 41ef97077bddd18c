#pragma once

#include "ProviderCursor.h"
#include "wire/Protocol.h"

#include <QVariant>
#include <memory>

namespace nv {

struct ServerContext;

/// A remote-object instance as a connection's session sees it: one object per client connection,
/// living on that connection's thread, answering its requests one by one. Every failure is thrown as
/// nv::EngineError (or a subclass) whose message() is the error text to send back.
class ServerObject {
public:
    virtual ~ServerObject() = default;

    /// Whether the connection has logged in (the report object: whether it joined a main session). Until
    /// then a session takes only small frames.
    virtual bool admitsLargeFrames() const = 0;

    /// Late-bound call of an operation by name (compared without regard to case).
    virtual QVariant call(const wire::CallRequest& request) = 0;

    /// Opens a provider's query and answers with the column descriptions and the first packet.
    virtual wire::OpenAnswer open(const wire::OpenRequest& request) = 0;
    /// Opens a provider's query and hands its cursor to the caller, standing on the first row, for a
    /// caller that encodes packets itself (see ProviderCursor). Same checks as open().
    virtual ProviderCursor& openCursor(const wire::OpenRequest& request) = 0;
    /// The open cursor of a provider (after openCursor or open), or null when none is open.
    virtual ProviderCursor* cursor(const QString& provider) = 0;
    /// The next packets of a provider's open query (up to request.packets, stopping after the last).
    virtual QVector<wire::FetchAnswer> fetch(const wire::FetchRequest& request) = 0;
    virtual QVariant blob(const wire::BlobRequest& request) = 0;
    /// Runs a command; returns the rows it affected.
    virtual qint64 execute(const wire::ExecuteRequest& request) = 0;
    virtual wire::ApplyAnswer apply(const wire::ApplyRequest& request) = 0;
    virtual wire::ApplyAllAnswer applyAll(const wire::ApplyAllRequest& request) = 0;
    virtual void close(const wire::CloseRequest& request) = 0;

protected:
    ServerObject() = default;
};

/// Creates the instance that a connection's first request names: TDatas for "Zorbat.datas",
/// TDatasBb for "Zorbat.DatasBb" (object names and GUIDs compared without regard to case). Throws
/// EngineError for an unknown object, a GUID that does not match the name, or another protocol version.
std::unique_ptr<ServerObject> createServerObject(ServerContext& context, const wire::HelloRequest& hello);

} // namespace nv
