#pragma once

#include "DatabaseAccess.h"
#include "Provider.h"
#include "ProviderCatalogue.h"
#include "wire/Protocol.h"

#include <functional>
#include <memory>
#include <vector>

namespace nv {

/// The providers of one remote-object instance: finds them by name (or their queries by component
/// name) and carries the provider requests to them. Names of providers that this system does not
/// contain are refused with a message that says so.
class ProviderHost {
public:
    /// `access` gives each provider the database its catalogue entry names.
    ProviderHost(const QVector<ProviderDef>& catalogue, const QStringList& unavailable,
                 const std::function<DatabaseAccess(ProviderDatabase)>& access);
    ~ProviderHost();
    ProviderHost(const ProviderHost&) = delete;
    ProviderHost& operator=(const ProviderHost&) = delete;

    /// The provider of that name (without regard to case). Throws EngineError when there is none.
    Provider& provider(const QString& name);
    /// The provider whose query has that component name, or null.
    Provider* providerOfComponent(const QString& component);

    wire::OpenAnswer open(const wire::OpenRequest& request) {
        return provider(request.provider).open(request);
    }
    ProviderCursor& openCursor(const wire::OpenRequest& request) {
        return provider(request.provider).openCursor(request);
    }
    /// Up to `request.packets` packets, stopping after the last one.
    QVector<wire::FetchAnswer> fetch(const wire::FetchRequest& request);
    QVariant blob(const wire::BlobRequest& request) { return provider(request.provider).blob(request); }
    qint64 execute(const wire::ExecuteRequest& request) {
        return provider(request.provider).execute(request);
    }
    void close(const wire::CloseRequest& request) { provider(request.provider).close(); }

    /// Applies a change set on the provider's database, on the base table of its current SQL text.
    wire::ApplyAnswer apply(const wire::ApplyRequest& request);
    /// Applies several change sets in one transaction (all providers must share one database).
    wire::ApplyAllAnswer applyAll(const wire::ApplyAllRequest& request);

    /// Closes every open result and the connections they were read on (the database is about to change).
    void releaseAll();

private:
    const QStringList& m_unavailable;
    std::vector<std::unique_ptr<Provider>> m_providers;
};

} // namespace nv
