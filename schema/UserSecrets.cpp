#include "UserSecrets.h"

namespace nv {

bool ensureUserSecrets(Connection& connection) {
    // The server's own statements name the main schema: a temporary table of the same name (which the
    // engine refuses to clients anyway) could not stand in for it.
    auto exists = connection.prepareNative(
        QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?"));
    exists->bind(1, QString::fromLatin1(kUserSecretTable));
    if (exists->step())
        return false;
    Transaction transaction(connection);
    connection.executeScript(
        QStringLiteral(
            "CREATE TABLE main.%1 (uCode VARCHAR(50) COLLATE NOCASE PRIMARY KEY, Hash VARCHAR(255) "
            "NOT NULL)")
            .arg(QLatin1String(kUserSecretTable)));
    if (connection.hasTable(QStringLiteral("AppUser"))) {
        bool hasHashColumn = false;
        for (const ColumnInfo& column : connection.tableColumns(QStringLiteral("AppUser")))
            hasHashColumn =
                hasHashColumn || column.name.compare(QLatin1String("uPwdHash"), Qt::CaseInsensitive) == 0;
        if (hasHashColumn) {
            // A code that appears in several cases keeps the hash of its lowest ID, as the login finds it.
            connection.executeScript(
                QStringLiteral(
                    "INSERT OR IGNORE INTO main.%1 (uCode, Hash) SELECT uCode, uPwdHash FROM main.AppUser "
                    "WHERE uCode IS NOT NULL AND uPwdHash IS NOT NULL AND uPwdHash <> '' ORDER BY ID; "
                    "UPDATE main.AppUser SET uPwdHash = NULL WHERE uPwdHash IS NOT NULL")
                    .arg(QLatin1String(kUserSecretTable)));
        }
    }
    transaction.commit();
    return true;
}

QString userSecret(Connection& connection, const QString& code) {
    auto query = connection.prepareNative(
        QStringLiteral("SELECT Hash FROM main.%1 WHERE uCode = ?").arg(QLatin1String(kUserSecretTable)));
    query->bind(1, code);
    return query->step() ? query->value(0).toString() : QString();
}

void storeUserSecret(Connection& connection, const QString& code, const QString& hash) {
    auto upsert = connection.prepareNative(
        QStringLiteral(
            "INSERT INTO main.%1 (uCode, Hash) VALUES (?1, ?2) ON CONFLICT (uCode) DO UPDATE SET Hash = ?2")
            .arg(QLatin1String(kUserSecretTable)));
    upsert->bind(1, code);
    upsert->bind(2, hash);
    while (upsert->step()) {
    }
}

} // namespace nv
