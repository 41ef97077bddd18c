#pragma once

#include "LazyConnection.h"
#include "LoginPolicy.h"
#include "ProviderHost.h"
#include "ServerObject.h"

#include <memory>

namespace nv {

struct ServerContext;

/// The report object "Zorbat.DatasBb": one instance per client connection, serving the generic report
/// provider pBbPub (the client always sends its SQL) and SetFilter. It works on the account database of
/// the same client's main instance, which it finds through the session token that instance handed
/// out; it opens its own connection to that database (connections are not shared between threads) and
/// serves nothing while that instance is gone or not logged in.
class TDatasBb final : public ServerObject {
public:
    TDatasBb(ServerContext& context, QString mainSessionToken);
    /// The report object is created only for a client that names its logged-in main session.
    bool admitsLargeFrames() const override { return !m_mainSessionToken.isEmpty(); }
    ~TDatasBb() override;
    TDatasBb(const TDatasBb&) = delete;
    TDatasBb& operator=(const TDatasBb&) = delete;

    QVariant call(const wire::CallRequest& request) override;
    wire::OpenAnswer open(const wire::OpenRequest& request) override;
    ProviderCursor& openCursor(const wire::OpenRequest& request) override;
    ProviderCursor* cursor(const QString& provider) override;
    QVector<wire::FetchAnswer> fetch(const wire::FetchRequest& request) override;
    QVariant blob(const wire::BlobRequest& request) override;
    qint64 execute(const wire::ExecuteRequest& request) override;
    wire::ApplyAnswer apply(const wire::ApplyRequest& request) override;
    wire::ApplyAllAnswer applyAll(const wire::ApplyAllRequest& request) override;
    void close(const wire::CloseRequest& request) override;

    /// Filters the rows that the query named `component` (e.g. "adoPub") delivers from its next open on.
    void SetFilter(const QString& component, const QString& filter);

private:
    /// Checks that the main instance still exists and is logged in, and follows it to its database.
    void requireMainSession();

    ServerContext& m_context;
    QString m_mainSessionToken;
    LazyConnection m_cn;
    std::unique_ptr<ProviderHost> m_providers;
};

} // namespace nv
