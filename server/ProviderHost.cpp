/*
 * Holds one Provider per catalogue entry, each built with the database access its entry names, and
 * routes requests by provider name without regard to case. A name that is not served but is listed
 * as unavailable gets its own error; any other unknown name is refused as not found. Apply
 * requests take the provider's current SQL text, refusing blank text, and hand the change set to a
 * Resolver on that provider's connection and gate. applyAll requires every set to share one
 * database so that one transaction covers them.
 */
#include "ProviderHost.h"

#include "Resolver.h"
#include "ServerMessages.h"

namespace nv {

ProviderHost::ProviderHost(const QVector<ProviderDef>& catalogue, const QStringList& unavailable,
                           const std::function<DatabaseAccess(ProviderDatabase)>& access)
    : m_unavailable(unavailable) {
    m_providers.reserve(size_t(catalogue.size()));
    for (const ProviderDef& def : catalogue)
        m_providers.push_back(std::make_unique<Provider>(def, access(def.database)));
}

ProviderHost::~ProviderHost() = default;

Provider& ProviderHost::provider(const QString& name) {
    for (const auto& provider : m_providers)
        if (provider->def().name.compare(name, Qt::CaseInsensitive) == 0)
            return *provider;
    // Checked after the served providers, so a served name wins even if it is also listed as
    // unavailable.
    if (m_unavailable.contains(name, Qt::CaseInsensitive))
        throw EngineError(msg::providerUnavailable(name), errc::providerUnavailable);
    throw EngineError(msg::providerNotFound(name), errc::unknownProvider);
}

Provider* ProviderHost::providerOfComponent(const QString& component) {
    for (const auto& provider : m_providers)
        if (provider->def().component.compare(component, Qt::CaseInsensitive) == 0)
            return provider.get();
    return nullptr;
}

QVector<wire::FetchAnswer> ProviderHost::fetch(const wire::FetchRequest& request) {
    Provider& target = provider(request.provider);
    QVector<wire::FetchAnswer> packets;
    // The do-while always returns at least one packet, even when request.packets is zero or
    // negative; with packets = 3 and the second packet marked last, two are returned.
    do {
        packets.append(target.fetch());
    } while (!packets.back().last && packets.size() < request.packets);
    return packets;
}

namespace {

QString sqlForChanges(const Provider& provider) {
    if (provider.sql().trimmed().isEmpty())
        throw EngineError(msg::noCommandText());
    return provider.sql();
}

} // namespace

wire::ApplyAnswer ProviderHost::apply(const wire::ApplyRequest& request) {
    Provider& target = provider(request.changes.provider);
    const QString sql = sqlForChanges(target);
    Resolver resolver(target.connection(), target.gate());
    return resolver.apply(target.def(), sql, request.changes, request.maxErrors);
}

wire::ApplyAllAnswer ProviderHost::applyAll(const wire::ApplyAllRequest& request) {
    // An empty request returns a default answer without opening a transaction.
    if (request.sets.isEmpty())
        return {};
    QVector<ResolveTarget> targets;
    Provider* first = nullptr;
    for (const wire::ChangeSet& set : request.sets) {
        Provider& target = provider(set.provider);
        if (!first)
            first = &target;
        else if (target.def().database != first->def().database)
            throw EngineError(QStringLiteral("Change sets applied together must belong to one database."));
        targets.append({&target.def(), sqlForChanges(target), &set});
    }
    // Running on the first provider's connection covers every set, because the loop above refused
    // any set on another database.
    Resolver resolver(first->connection(), first->gate());
    return resolver.applyAll(targets);
}

void ProviderHost::releaseAll() {
    for (const auto& provider : m_providers)
        provider->release();
}

} // namespace nv
