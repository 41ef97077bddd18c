/*
 * Turns a connection's first request into the object that answers the rest of its requests. The
 * protocol version must equal this server's exactly; then the name and the GUID must both match
 * one known pair, with case ignored, or EngineError is thrown.
 */
#include "ServerObject.h"

#include "Dms.h"
#include "DmsBb.h"
#include "ServerContext.h"

namespace nv {

namespace {

bool sameText(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

std::unique_ptr<ServerObject> createServerObject(ServerContext& context, const wire::HelloRequest& hello) {
    if (hello.version != wire::kProtocolVersion)
        throw EngineError(QStringLiteral("Unsupported protocol version %1: this server speaks version %2.")
                              .arg(hello.version)
                              .arg(wire::kProtocolVersion),
                          errc::unsupportedVersion);
    if (sameText(hello.objectName, wire::kMainObjectName) &&
        sameText(hello.objectGuid, wire::kMainObjectGuid))
        return std::make_unique<TDatas>(context);
    // Only the report object is also given the hello's mainSession.
    if (sameText(hello.objectName, wire::kReportObjectName) &&
        sameText(hello.objectGuid, wire::kReportObjectGuid))
        return std::make_unique<TDatasBb>(context, hello.mainSession);
    throw EngineError(
        QStringLiteral("Unknown server object \"%1\" %2.").arg(hello.objectName, hello.objectGuid),
        errc::unknownName);
}

} // namespace nv
