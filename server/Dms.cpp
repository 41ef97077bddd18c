/*
 * TDatas is one client session of the main data module. It holds the system connection, the
 * connection of the chosen account set, a failed-login throttle and a shared session state that is
 * registered in the server's session list. Every request first passes requireLogin and then goes
 * to the ProviderHost, which reaches the databases through databaseAccess. Named calls are
 * dispatched through kOperations. ConnectAct picks the account set and ends any login, Login binds
 * a user to that set, and both publish the state that DeleteAccount checks through the session
 * list.
 */
#include "Dms.h"

#include "PasswordHash.h"
#include "ServerContext.h"
#include "ServerMessages.h"
#include "StatementBatch.h"
#include "WithheldColumns.h"
#include "schema/AccountStore.h"
#include "schema/QuickSearch.h"

#include <QDateTime>
#include <QFileInfo>

namespace nv {

namespace {

// A missing argument reads as an empty string, because QVariantList::value gives a default
// QVariant past the end.
QString textArgument(const QVariantList& args, int index) {
    return args.value(index).toString();
}

/// Whether column i of a modified row changed (by the client's marks, or by comparing the values).
bool columnChanged(const wire::ChangeRow& row, int i) {
    // The client's marks count only when there is one for each current value. Otherwise values are
    // compared, and an original value that is missing reads as a null QVariant.
    if (row.changed.size() == row.current.size())
        return row.changed[i];
    return !(row.original.value(i) == row.current.value(i));
}

/// The operations callable by name, each with the number of arguments it needs.
struct Operation {
    const char* name;
    int arguments;
    // Receives the whole argument list. call has already checked that at least `arguments` entries
    // are present, so run may index up to that count.
    QVariant (*run)(TDatas& self, const QVariantList& args);
};

// Names are matched without regard to case, in this order, and the first match wins.
const Operation kOperations[] = {
    {"SetFilter", 1,
     [](TDatas& self, const QVariantList& args) {
         // One argument holding the pair (as the dispatch interface passes it), or the pair itself.
         const QVariantList pair = args.size() == 1 ? args[0].toList() : args;
         // A single argument that is not a list converts to an empty list and is refused here. The
         // declared count of 1 admits both the wrapped pair and the bare pair.
         if (pair.size() < 2)
             throw EngineError(QStringLiteral("Invalid number of parameters."));
         self.SetFilter(pair[0].toString(), pair[1].toString());
         return QVariant();
     }},
    {"GetAccounts", 0, [](TDatas& self, const QVariantList&) { return QVariant(self.GetAccounts()); }},
    {"ConnectAct", 4,
     [](TDatas& self, const QVariantList& args) {
         return QVariant(self.ConnectAct(textArgument(args, 0), textArgument(args, 1), textArgument(args, 2),
                                         textArgument(args, 3)));
     }},
    {"GetServerDate", 0, [](TDatas& self, const QVariantList&) { return QVariant(self.GetServerDate()); }},
    {"GetServerDateTime", 0,
     [](TDatas& self, const QVariantList&) { return QVariant(self.GetServerDateTime()); }},
    {"GetUsers", 0, [](TDatas& self, const QVariantList&) { return QVariant(self.GetUsers()); }},
    {"Login", 2,
     [](TDatas& self, const QVariantList& args) {
         return QVariant(self.Login(textArgument(args, 0), textArgument(args, 1)));
     }},
    {"ChangePassword", 2,
     [](TDatas& self, const QVariantList& args) {
         self.ChangePassword(textArgument(args, 0), textArgument(args, 1));
         // Operations that return nothing answer 0, and a failure reaches the client as the thrown
         // error.
         return QVariant(0);
     }},
    {"CreateAccount", 3,
     [](TDatas& self, const QVariantList& args) {
         self.CreateAccount(textArgument(args, 0), textArgument(args, 1), textArgument(args, 2));
         return QVariant(0);
     }},
    {"DeleteAccount", 2,
     [](TDatas& self, const QVariantList& args) {
         self.DeleteAccount(textArgument(args, 0), textArgument(args, 1));
         return QVariant(0);
     }},
    {"ExecBatch", 2,
     [](TDatas& self, const QVariantList& args) {
         QVariantList affected;
         // args[1] exists because ExecBatch declares two arguments. The answer lists the affected
         // row count of each statement, in order.
         for (qint64 rows : self.ExecBatch(textArgument(args, 0), batchStatementsFromArgument(args[1])))
             affected.append(rows);
         return QVariant(affected);
     }},
    {"GetSessionToken", 0,
     [](TDatas& self, const QVariantList&) { return QVariant(self.GetSessionToken()); }},
};

} // namespace

// The account set's connection gets clientSqlSettings, while the system connection uses the plain
// engine settings. The open hook reads m_accountCode when it runs, not when it is installed.
TDatas::TDatas(ServerContext& context)
    : m_context(context), m_conAccounts(context.settings.engine),
      m_cn(clientSqlSettings(context.settings.engine)),
      m_throttle(context.settings.failedLoginDelayMs, context.settings.maxFailedLoginDelayMs),
      m_sessionState(std::make_shared<MainSessionState>()) {
    // Must run after m_sessionState is made, because it registers that state with the session list
    // and keeps the token.
    RemoteDataModuleCreate();
    // An account set made before the quick search existed gets its index when it is first opened;
    // the template (the empty code) is opened read-only and is left as it is.
    m_cn.setOpenHook([this](Connection& connection) {
        if (!m_accountCode.isEmpty())
            ensureQuickSearch(connection);
    });
}

void TDatas::RemoteDataModuleCreate() {
    // Only the location of the system database is set: nothing opens before the first request needs it.
    m_conAccounts.setConnectionString(
        nv::systemConnectionString(m_context.settings.dataDir, m_context.settings.engine.databasePassword));
    // The host asks databaseAccess for each database kind. Those lambdas capture this, so the host
    // must not outlive the connections they reach.
    m_providers = std::make_unique<ProviderHost>(
        mainObjectProviders(), unavailableMainObjectProviders(),
        [this](ProviderDatabase database) { return databaseAccess(database); });
    m_sessionToken = m_context.sessions.add(m_sessionState);
}

TDatas::~TDatas() {
    m_context.sessions.remove(m_sessionToken);
    // The providers are reset explicitly after the session is unregistered, before the remaining
    // members are destroyed, because their access functions refer to m_cn and m_conAccounts.
    m_providers.reset();
}

// Statements on the system database get an empty gate. Statements on the account set get a gate
// built on the server log.
DatabaseAccess TDatas::databaseAccess(ProviderDatabase database) {
    if (database == ProviderDatabase::System)
        return {[this]() -> Connection& { return m_conAccounts.connection(); },
                [this] { return m_conAccounts.openAnother(); }, StatementGate(nullptr)};
    return {[this]() -> Connection& { return m_cn.connection(); }, [this] { return m_cn.openAnother(); },
            StatementGate(&m_context.log)};
}

void TDatas::requireLogin(RequestKind kind, const QString& name) const {
    // allowedBeforeLogin decides, by request kind and name, which requests pass without a login.
    if (!isLoggedIn() && !allowedBeforeLogin(kind, name))
        throw EngineError(msg::loginRequired(), errc::loginRequired);
}

void TDatas::publishState() {
    // Records the chosen database and the login flag in the shared state, so the session list can
    // tell which account set this session uses.
    m_sessionState->update(m_cn.connectionString(), isLoggedIn());
}

void TDatas::logout() {
    m_user.reset();
    publishState();
}

std::optional<UserRecord> TDatas::loggedInUser() const {
    if (!m_user)
        return std::nullopt;
    // The copy drops the password hash, so callers never receive it.
    UserRecord user = *m_user;
    user.passwordHash.clear();
    return user;
}

// ---- Requests ----------------------------------------------------------------------------------------

QVariant TDatas::call(const wire::CallRequest& request) {
    // Checked before the name is looked up, so a logged-out client calling an unknown name gets
    // the login error unless the name is allowed.
    requireLogin(RequestKind::Call, request.name);
    for (const Operation& operation : kOperations) {
        if (request.name.compare(QLatin1String(operation.name), Qt::CaseInsensitive) != 0)
            continue;
        // Fewer arguments than declared are refused; extra ones are ignored.
        if (request.args.size() < operation.arguments)
            throw EngineError(QStringLiteral("Invalid number of parameters."));
        return operation.run(*this, request.args);
    }
    throw EngineError(QStringLiteral("Unknown name \"%1\".").arg(request.name), errc::unknownName);
}

wire::OpenAnswer TDatas::open(const wire::OpenRequest& request) {
    requireLogin(RequestKind::Open, request.provider);
    return m_providers->open(request);
}

ProviderCursor& TDatas::openCursor(const wire::OpenRequest& request) {
    requireLogin(RequestKind::Open, request.provider);
    return m_providers->openCursor(request);
}

ProviderCursor* TDatas::cursor(const QString& provider) {
    requireLogin(RequestKind::Fetch, provider);
    return m_providers->provider(provider).cursor();
}

QVector<wire::FetchAnswer> TDatas::fetch(const wire::FetchRequest& request) {
    requireLogin(RequestKind::Fetch, request.provider);
    return m_providers->fetch(request);
}

QVariant TDatas::blob(const wire::BlobRequest& request) {
    requireLogin(RequestKind::Blob, request.provider);
    return m_providers->blob(request);
}

qint64 TDatas::execute(const wire::ExecuteRequest& request) {
    requireLogin(RequestKind::Execute, request.provider);
    return m_providers->execute(request);
}

// A change set of a fixed-SQL provider may only rename. Each row must be a modification whose
// original and current values cover every column, and an AccountName column must exist. A change
// in any other column, or a new name that trims to empty such as "  ", is refused.
void TDatas::checkAccountListChanges(const wire::ChangeSet& changes) const {
    int nameColumn = -1;
    // No break, so when AccountName appears twice the last one is used.
    for (int i = 0; i < changes.columns.size(); ++i)
        if (changes.columns[i].name.compare(QLatin1String("AccountName"), Qt::CaseInsensitive) == 0)
            nameColumn = i;
    for (const wire::ChangeRow& row : changes.rows) {
        // Creating and deleting need the folder too: only the operations do both.
        if (row.kind != wire::ChangeKind::Modify || nameColumn < 0 ||
            row.current.size() != changes.columns.size() || row.original.size() != changes.columns.size())
            throw EngineError(msg::accountListRenameOnly());
        for (int i = 0; i < changes.columns.size(); ++i)
            if (i != nameColumn && columnChanged(row, i))
                throw EngineError(msg::accountListRenameOnly());
        if (columnChanged(row, nameColumn) && row.current[nameColumn].toString().trimmed().isEmpty())
            throw EngineError(msg::accountNameEmpty());
    }
}

wire::ApplyAnswer TDatas::apply(const wire::ApplyRequest& request) {
    requireLogin(RequestKind::Apply, request.changes.provider);
    if (m_providers->provider(request.changes.provider).def().fixedSql)
        checkAccountListChanges(request.changes);
    return m_providers->apply(request);
}

wire::ApplyAllAnswer TDatas::applyAll(const wire::ApplyAllRequest& request) {
    // Every set is checked before any is applied, so one refused set stops the whole batch.
    for (const wire::ChangeSet& set : request.sets) {
        requireLogin(RequestKind::ApplyAll, set.provider);
        if (m_providers->provider(set.provider).def().fixedSql)
            checkAccountListChanges(set);
    }
    // An empty batch still passes the login check, with an empty name.
    if (request.sets.isEmpty())
        requireLogin(RequestKind::ApplyAll, QString());
    return m_providers->applyAll(request);
}

QVector<qint64> TDatas::ExecBatch(const QString& provider, const QVector<BatchStatement>& statements) {
    requireLogin(RequestKind::Execute, provider);
    // Passes the same login check as a single execute on that provider.
    return executeBatch(m_providers->provider(provider), statements);
}

void TDatas::close(const wire::CloseRequest& request) {
    requireLogin(RequestKind::Close, request.provider);
    m_providers->close(request);
}

// ---- Operations --------------------------------------------------------------------------------------

int TDatas::ConnectAct(const QString&, const QString& dataBaseName, const QString&, const QString&) {
    // The code names a folder: anything but letters and digits could reach outside the data folder.
    // The empty code names the template that lies directly in the data folder.
    if (!dataBaseName.isEmpty() && !AccountStore::isValidCode(dataBaseName))
        return -1;
    // Choosing the database already in use returns 0 and keeps the current login.
    const QString connectionString = nv::accountConnectionString(m_context.settings.dataDir, dataBaseName,
                                                                 m_context.settings.engine.databasePassword);
    if (connectionString == m_cn.connectionString())
        return 0;
    try {
        // No client ever writes the template: every account set created later would inherit it.
        m_cn.setConnectionString(connectionString, dataBaseName.isEmpty());
    } catch (const EngineError&) {
        return -1; // another account database is open and stays in use
    }
    // The code changes and the login ends only after the switch succeeds, so a refused switch
    // leaves the earlier account set and login in place.
    m_accountCode = dataBaseName;
    logout(); // the login belonged to the account set chosen before
    return 0;
}

int TDatas::GetAccounts() {
    // 0 when Act_NVSys has at least one row; -1 when it is empty or the engine fails, for example
    // when the system database cannot be opened.
    try {
        auto query = m_conAccounts.connection().prepare(QStringLiteral("select * from Act_NVSys"));
        return query->step() ? 0 : -1;
    } catch (const EngineError&) {
        return -1;
    }
}

QString TDatas::GetServerDate() const {
    // Uses the server's local clock, with zero-padded month and day.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QString TDatas::GetServerDateTime() const {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void TDatas::SetFilter(const QString& component, const QString& filter) {
    // The name given is a component name, which the host maps to its provider.
    Provider* provider = m_providers->providerOfComponent(component);
    if (!provider)
        throw EngineError(msg::componentNotFound(component), errc::unknownName);
    provider->setFilter(filter);
}

QVariantList TDatas::GetUsers() {
    return listUsers(m_cn.connection());
}

QVariantMap TDatas::Login(const QString& code, const QString& password) {
    Connection& connection = m_cn.connection();
    logout(); // a new attempt ends the earlier login, whatever its outcome
    const std::optional<UserRecord> user = findUser(connection, code);
    // An unknown code and a wrong password both count as failures for the throttle, but they
    // report different error codes.
    if (!user) {
        m_throttle.failed();
        throw EngineError(msg::unknownUserCode(), errc::unknownUser);
    }
    if (!PasswordHash::verify(user->passwordHash, password)) {
        m_throttle.failed();
        throw EngineError(msg::wrongPassword(), errc::wrongPassword);
    }
    m_throttle.succeeded();
    m_user = user;
    publishState();
    // The answer carries the session token along with the user's fields.
    return QVariantMap{{QStringLiteral("ID"), user->id},
                       {QStringLiteral("uCode"), user->code},
                       {QStringLiteral("uName"), user->name},
                       {QStringLiteral("gName"), user->group},
                       {QStringLiteral("SessionToken"), m_sessionToken}};
}

// Needs a login. The user is read again by ID, so a user deleted since the login gets the
// record-changed error.
void TDatas::ChangePassword(const QString& oldPassword, const QString& newPassword) {
    if (!m_user)
        throw EngineError(msg::loginRequired(), errc::loginRequired);
    Connection& connection = m_cn.connection();
    const std::optional<UserRecord> user = findUserById(connection, m_user->id);
    if (!user)
        throw EngineError(msg::recordChanged(), errc::recordChanged);
    if (!PasswordHash::verify(user->passwordHash, oldPassword)) {
        m_throttle.failed();
        throw EngineError(msg::wrongOldPassword(), errc::wrongOldPassword);
    }
    m_throttle.succeeded();
    // The hash is stored under the code now in the database, built with the configured iteration
    // count.
    storePasswordHash(connection, user->code,
                      PasswordHash::make(newPassword, m_context.settings.passwordIterations));
}

void TDatas::CreateAccount(const QString& code, const QString& name, const QString& companyName) {
    // A name that is empty or blank is refused before any store is built.
    if (name.trimmed().isEmpty())
        throw AccountError(msg::accountNameEmpty());
    AccountStore store(m_context.settings.dataDir, m_context.settings.engine);
    store.create({AccountStore::companyCode(), code, name, companyName});
}

void TDatas::DeleteAccount(const QString& code, const QString& sysPassword) {
    AccountStore store(m_context.settings.dataDir, m_context.settings.engine);
    const QString database = store.databasePath(code); // checks the code before any path is used
    // Neither the account set of this connection nor one that another connection has chosen: their
    // sessions would go on working on a database that no longer exists.
    if ((!m_cn.connectionString().isEmpty() && code.compare(m_accountCode, Qt::CaseInsensitive) == 0) ||
        m_context.sessions.anyUses(nv::accountConnectionString(m_context.settings.dataDir, code,
                                                               m_context.settings.engine.databasePassword)))
        throw AccountError(msg::accountInUse(), errc::accountSetInUse);
    // Without a database there is nothing a password would protect: the row (and any empty folder) goes.
    if (QFileInfo::exists(database)) {
        // The connection lives only in the inner block, so it is released before store.remove
        // deletes the account set.
        std::optional<UserRecord> sys;
        {
            auto connection = openDatabase(database, m_context.settings.engine);
            sys = findUser(*connection, QStringLiteral("SYS"));
        }
        // An account set whose database has no SYS user cannot be deleted, and the attempt counts
        // as a failed login.
        if (!sys) {
            m_throttle.failed();
            throw AccountError(msg::noSysUser());
        }
        if (!PasswordHash::verify(sys->passwordHash, sysPassword)) {
            m_throttle.failed();
            throw AccountError(msg::wrongSysPassword(), errc::wrongSysPassword);
        }
        m_throttle.succeeded();
    }
    // When the database file does not exist, no password is checked before the removal.
    store.remove(code);
}

} // namespace nv
