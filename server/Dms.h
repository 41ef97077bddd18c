#pragma once

#include "LazyConnection.h"
#include "LoginPolicy.h"
#include "LoginThrottle.h"
#include "ProviderHost.h"
#include "ServerObject.h"
#include "SessionRegistry.h"
#include "StatementBatch.h"
#include "UserLogin.h"

#include <QVariantMap>
#include <memory>
#include <optional>

namespace nv {

struct ServerContext;

/// The main remote object "Zorbat.datas": one instance per client connection, with its connection to
/// the system database (conAccounts, for the account-set list) and to the chosen account set's archive
/// database (Cn), the providers of the archive client, and the operations the client calls by name.
///
/// Before a successful Login only the requests of LoginPolicy are served; every other one fails with
/// msg::loginRequired(). Not thread-safe: the instance belongs to its connection's thread.
class TDatas final : public ServerObject {
public:
    /// Creates the instance (RemoteDataModuleCreate): sets the system connection string, opens nothing,
    /// and registers the instance's session for the report object of the same client.
    explicit TDatas(ServerContext& context);
    ~TDatas() override;
    TDatas(const TDatas&) = delete;
    TDatas& operator=(const TDatas&) = delete;

    // ---- ServerObject ------------------------------------------------------------------------------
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

    // ---- Operations (also reachable through call() by name) ------------------------------------------

    /// Points Cn at the account set `dataBaseName` (its folder in the data folder; empty: the template).
    /// 0 on success; -1 when the code is not letters and digits or when Cn already has another database
    /// open. Opens nothing. Choosing another account set ends the login.
    int ConnectAct(const QString& serverName, const QString& dataBaseName, const QString& user,
                   const QString& password);
    /// 0 when the account-set table has at least one row, -1 when it is empty or cannot be read.
    int GetAccounts();
    /// The server's local date, "yyyy-MM-dd".
    QString GetServerDate() const;
    /// The server's local date and time, "yyyy-MM-dd HH:mm:ss".
    QString GetServerDateTime() const;
    /// Filters the rows that the query named `component` (e.g. "Tmp") delivers from its next open on;
    /// an empty filter switches filtering off. Throws for an unknown component.
    void SetFilter(const QString& component, const QString& filter);
    /// Code and name of every user of the chosen account set, as [uCode, uName] pairs (no passwords).
    QVariantList GetUsers();
    /// Checks a user's password; on success the connection is logged in as that user. Returns ID, uCode,
    /// uName, gName and SessionToken. Fails with the login dialog's texts (unknown code, wrong password)
    /// after a pause that grows with every consecutive failure.
    QVariantMap Login(const QString& code, const QString& password);
    /// Changes the logged-in user's password after checking the old one.
    void ChangePassword(const QString& oldPassword, const QString& newPassword);
    /// Creates an account set: folder, copy of the template (an existing database is kept) and row.
    void CreateAccount(const QString& code, const QString& name, const QString& companyName);
    /// Deletes an account set (row and folder) after checking the password of its SYS user. Refuses the
    /// account set that this connection has chosen.
    void DeleteAccount(const QString& code, const QString& sysPassword);
    /// Runs several statements on a provider's database in one transaction: all or none (see
    /// executeBatch). Returns the rows each affected; the first failure's error propagates.
    QVector<qint64> ExecBatch(const QString& provider, const QVector<BatchStatement>& statements);
    /// The token through which the report object of the same client reaches this instance.
    QString GetSessionToken() const { return m_sessionToken; }

    // ---- State ---------------------------------------------------------------------------------------
    bool isLoggedIn() const { return m_user.has_value(); }
    bool admitsLargeFrames() const override { return isLoggedIn(); }
    /// The logged-in user (without the password hash), or none.
    std::optional<UserRecord> loggedInUser() const;
    /// The connection strings of conAccounts and Cn.
    QString conAccountsString() const { return m_conAccounts.connectionString(); }
    QString cnString() const { return m_cn.connectionString(); }
    bool accountDatabaseOpen() const { return m_cn.isOpen(); }

private:
    /// Sets the system database's location, builds the providers and registers the session.
    void RemoteDataModuleCreate();
    void requireLogin(RequestKind kind, const QString& name) const;
    void publishState();
    void logout();
    DatabaseAccess databaseAccess(ProviderDatabase database);
    /// Refuses changes to the account-set list other than renames.
    void checkAccountListChanges(const wire::ChangeSet& changes) const;

    ServerContext& m_context;
    LazyConnection m_conAccounts;
    LazyConnection m_cn;
    QString m_accountCode; ///< the code Cn points at (valid only while Cn has a connection string)
    std::optional<UserRecord> m_user;
    LoginThrottle m_throttle;
    std::shared_ptr<MainSessionState> m_sessionState;
    QString m_sessionToken;
    // Declared last: its providers' results hold statements of the connections above.
    std::unique_ptr<ProviderHost> m_providers;
};

} // namespace nv
