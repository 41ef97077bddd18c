#include "UserLogin.h"

#include "ServerMessages.h"

namespace nv {

namespace {

constexpr const char* kUserColumns = "select ID, uCode, uName, gName, uPwdHash from AppUser";

UserRecord readUser(const Statement& statement) {
    return {statement.value(0).toLongLong(), statement.value(1).toString(), statement.value(2).toString(),
            statement.value(3).toString(), statement.value(4).toString()};
}

} // namespace

std::optional<UserRecord> findUser(Connection& connection, const QString& code) {
    auto query = connection.prepareNative(
        QLatin1String(kUserColumns) +
        QStringLiteral(" where uCode = ?1 collate nocase order by (uCode = ?1 collate binary) "
                       "desc, ID"));
    query->bind(1, code);
    if (!query->step())
        return std::nullopt;
    return readUser(*query);
}

std::optional<UserRecord> findUserById(Connection& connection, qint64 id) {
    auto query = connection.prepareNative(QLatin1String(kUserColumns) + QStringLiteral(" where ID = ?"));
    query->bind(1, id);
    if (!query->step())
        return std::nullopt;
    return readUser(*query);
}

QVariantList listUsers(Connection& connection) {
    auto query = connection.prepareNative(QStringLiteral("select uCode, uName from AppUser order by ID"));
    QVariantList users;
    while (query->step())
        users.append(QVariant(QVariantList{query->value(0).toString(), query->value(1).toString()}));
    return users;
}

void storePasswordHash(Connection& connection, qint64 id, const QString& hash) {
    auto update = connection.prepareNative(QStringLiteral("update AppUser set uPwdHash = ? where ID = ?"));
    update->bind(1, hash);
    update->bind(2, id);
    while (update->step()) {
    }
    if (update->rowsAffected() == 0)
        throw EngineError(msg::recordChanged(), errc::recordChanged);
}

} // namespace nv
