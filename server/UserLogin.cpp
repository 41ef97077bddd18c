/*
 * Reads AppUser rows for login and user lists through native prepared statements, adding each
 * user's hash from the secret table; new hashes are stored through storeUserSecret.
 */
#include "UserLogin.h"

#include "ServerMessages.h"
#include "schema/UserSecrets.h"

namespace nv {

namespace {

// main.: a client's temporary table of the same name must not stand in for the users.
constexpr const char* kUserColumns = "select ID, uCode, uName, gName from main.AppUser";

UserRecord readUser(Connection& connection, const Statement& statement) {
    // The positions follow kUserColumns: ID, uCode, uName, gName.
    UserRecord user{statement.value(0).toLongLong(), statement.value(1).toString(),
                    statement.value(2).toString(), statement.value(3).toString(), QString()};
    user.passwordHash = userSecret(connection, user.code);
    return user;
}

} // namespace

std::optional<UserRecord> findUser(Connection& connection, const QString& code) {
    // Among rows that match without case, an exact match comes first, then the lowest ID:
    // searching 'admin' among 'Admin' (ID 1) and 'admin' (ID 2) returns ID 2.
    auto query = connection.prepareNative(
        QLatin1String(kUserColumns) +
        QStringLiteral(" where uCode = ?1 collate nocase order by (uCode = ?1 collate binary) "
                       "desc, ID"));
    query->bind(1, code);
    // Only the first row is read; no match gives nullopt.
    if (!query->step())
        return std::nullopt;
    return readUser(connection, *query);
}

std::optional<UserRecord> findUserById(Connection& connection, qint64 id) {
    auto query = connection.prepareNative(QLatin1String(kUserColumns) + QStringLiteral(" where ID = ?"));
    query->bind(1, id);
    if (!query->step())
        return std::nullopt;
    return readUser(connection, *query);
}

QVariantList listUsers(Connection& connection) {
    auto query =
        connection.prepareNative(QStringLiteral("select uCode, uName from main.AppUser order by ID"));
    QVariantList users;
    while (query->step())
        users.append(QVariant(QVariantList{query->value(0).toString(), query->value(1).toString()}));
    return users;
}

void storePasswordHash(Connection& connection, const QString& code, const QString& hash) {
    storeUserSecret(connection, code, hash);
}

} // namespace nv
