/*
 * Serves the report object's requests on the account database of the same client's main instance.
 * Every request first runs requireMainSession, which looks the main instance up by its token,
 * refuses when it is gone or not logged in, and points the private connection m_cn at that
 * instance's current account database. Only then does the request go to the ProviderHost.
 * SetFilter is the only operation that call() accepts by name.
 */
#include "DmsBb.h"

#include "ServerContext.h"
#include "ServerMessages.h"
#include "WithheldColumns.h"

namespace nv {

TDatasBb::TDatasBb(ServerContext& context, QString mainSessionToken)
    : m_context(context), m_mainSessionToken(std::move(mainSessionToken)),
      m_cn(clientSqlSettings(context.settings.engine)) {
    // The factory ignores the ProviderDatabase it is given, so every provider here works on m_cn;
    // openAnother gives a provider a further connection to the same file.
    m_providers = std::make_unique<ProviderHost>(
        reportObjectProviders(), unavailableReportObjectProviders(), [this](ProviderDatabase) {
            return DatabaseAccess{[this]() -> Connection& { return m_cn.connection(); },
                                  [this] { return m_cn.openAnother(); }, StatementGate(&m_context.log)};
        });
}

TDatasBb::~TDatasBb() {
    // Releases the providers in the destructor body, while m_cn, whose statements their results
    // may hold, still exists.
    m_providers.reset();
}

void TDatasBb::requireMainSession() {
    // An empty token never reaches the session registry and fails exactly like a main instance
    // that has gone away.
    const std::shared_ptr<MainSessionState> main =
        m_mainSessionToken.isEmpty() ? nullptr : m_context.sessions.find(m_mainSessionToken);
    if (!main)
        throw EngineError(msg::noMainSession());
    const MainSessionState::Snapshot state = main->snapshot();
    if (!state.loggedIn)
        throw EngineError(msg::loginRequired(), errc::loginRequired);
    // Compared on every request, so a ConnectAct on the main instance is followed at this object's
    // next request.
    if (state.accountConnectionString != m_cn.connectionString()) {
        // The main instance works on another database now: follow it with a connection of our own.
        m_providers->releaseAll();
        m_cn.close();
        // The close has to come first: setConnectionString throws while a connection is open and
        // the string differs.
        m_cn.setConnectionString(state.accountConnectionString);
    }
}

QVariant TDatasBb::call(const wire::CallRequest& request) {
    requireMainSession();
    // Compared without regard to case, so "setfilter" is accepted too.
    if (request.name.compare(QLatin1String("SetFilter"), Qt::CaseInsensitive) != 0)
        throw EngineError(QStringLiteral("Unknown name \"%1\".").arg(request.name), errc::unknownName);
    // Accepts both args ["adoPub", "x=1"] and one list argument [["adoPub", "x=1"]]; both give the
    // pair ["adoPub", "x=1"], and entries after the second are ignored.
    const QVariantList pair = request.args.size() == 1 ? request.args[0].toList() : request.args;
    if (pair.size() < 2)
        throw EngineError(QStringLiteral("Invalid number of parameters."));
    SetFilter(pair[0].toString(), pair[1].toString());
    return QVariant();
}

void TDatasBb::SetFilter(const QString& component, const QString& filter) {
    Provider* provider = m_providers->providerOfComponent(component);
    if (!provider)
        throw EngineError(msg::componentNotFound(component), errc::unknownName);
    provider->setFilter(filter);
}

wire::OpenAnswer TDatasBb::open(const wire::OpenRequest& request) {
    requireMainSession();
    return m_providers->open(request);
}

ProviderCursor& TDatasBb::openCursor(const wire::OpenRequest& request) {
    requireMainSession();
    return m_providers->openCursor(request);
}

ProviderCursor* TDatasBb::cursor(const QString& provider) {
    requireMainSession();
    return m_providers->provider(provider).cursor();
}

QVector<wire::FetchAnswer> TDatasBb::fetch(const wire::FetchRequest& request) {
    requireMainSession();
    return m_providers->fetch(request);
}

QVariant TDatasBb::blob(const wire::BlobRequest& request) {
    requireMainSession();
    return m_providers->blob(request);
}

qint64 TDatasBb::execute(const wire::ExecuteRequest& request) {
    requireMainSession();
    return m_providers->execute(request);
}

wire::ApplyAnswer TDatasBb::apply(const wire::ApplyRequest& request) {
    requireMainSession();
    return m_providers->apply(request);
}

wire::ApplyAllAnswer TDatasBb::applyAll(const wire::ApplyAllRequest& request) {
    requireMainSession();
    return m_providers->applyAll(request);
}

void TDatasBb::close(const wire::CloseRequest& request) {
    requireMainSession();
    m_providers->close(request);
}

} // namespace nv
