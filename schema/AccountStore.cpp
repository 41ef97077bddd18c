#include "AccountStore.h"

#include "ArchiveSchema.h"
#include "core/ScopeGuard.h"
#include "engine/Engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace nv {

namespace {

constexpr int kMaxCodeLength = 50;

bool isAsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

/// Removes an account-set folder and everything in it. A symbolic link is removed as a link: what it
/// points at lies outside the data folder and is not ours to delete.
bool removeFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isSymLink())
        return QFile::remove(folder);
    if (!info.exists())
        return true;
    if (!info.isDir())
        return QFile::remove(folder);
    return QDir(folder).removeRecursively();
}

} // namespace

AccountStore::AccountStore(QString dataDir, EngineSettings settings)
    : m_dataDir(std::move(dataDir)), m_settings(std::move(settings)) {}

bool AccountStore::isValidCode(const QString& code) {
    if (code.isEmpty() || code.size() > kMaxCodeLength)
        return false;
    return std::all_of(code.begin(), code.end(), isAsciiLetterOrDigit);
}

void AccountStore::checkCode(const QString& code) {
    if (code.isEmpty())
        throw AccountError(QStringLiteral("帐套代码不能为空"));
    if (!isValidCode(code))
        throw AccountError(QStringLiteral("帐套代码“%1”无效：只能由英文字母或数字组成，最长%2个字符")
                               .arg(code.left(kMaxCodeLength + 10))
                               .arg(kMaxCodeLength));
}

QString AccountStore::systemDatabasePath() const {
    return QDir(m_dataDir).filePath(systemDatabaseFileName());
}

QString AccountStore::templatePath() const {
    return QDir(m_dataDir).filePath(archiveDatabaseFileName());
}

QString AccountStore::folderPath(const QString& code) const {
    checkCode(code);
    return QDir(m_dataDir).filePath(code);
}

QString AccountStore::databasePath(const QString& code) const {
    return QDir(folderPath(code)).filePath(archiveDatabaseFileName());
}

QVector<AccountSet> AccountStore::list() const {
    auto connection = openDatabase(systemDatabasePath(), m_settings);
    auto query = connection->prepareNative(QStringLiteral(
        "SELECT CompanyCode, AccountNo, AccountName, CompanyName FROM Act_NVSys ORDER BY rowid"));
    QVector<AccountSet> accounts;
    while (query->step())
        accounts.append({query->value(0).toString(), query->value(1).toString(), query->value(2).toString(),
                         query->value(3).toString()});
    return accounts;
}

void AccountStore::create(const AccountSet& account) {
    const QString code = account.accountNo;
    const QString folder = folderPath(code); // checks the code before any path is used
    const QString database = QDir(folder).filePath(archiveDatabaseFileName());

    auto connection = openDatabase(systemDatabasePath(), m_settings);
    // The write lock is held from the check to the insert, so two creations of one code cannot both pass.
    Transaction transaction(*connection);

    // Codes differing only in letter case are one code: on Windows and in Jet both would name the same
    // folder and match the same rows, and deleting one account set would destroy the other's data.
    auto existing = connection->prepareNative(
        QStringLiteral("SELECT AccountNo FROM Act_NVSys WHERE AccountNo = ? COLLATE NOCASE"));
    existing->bind(1, code);
    if (existing->step()) {
        const QString stored = existing->value(0).toString();
        throw AccountError(stored == code
                               ? QStringLiteral("帐套代码“%1”已存在").arg(code)
                               : QStringLiteral("帐套代码“%1”已存在（已有帐套“%2”，帐套代码不区分大小写）")
                                     .arg(code, stored));
    }

    const bool databaseExists = QFileInfo::exists(database);
    if (!databaseExists && !QFileInfo(templatePath()).isFile())
        throw AccountError(QStringLiteral("找不到帐套模板数据库：%1").arg(templatePath()));
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir())
        throw AccountError(QStringLiteral("无法创建帐套文件夹：%1（已有同名文件）").arg(folder));

    const bool madeFolder = !folderInfo.exists();
    bool copied = false;
    // A failed step leaves no folder or copy of this attempt behind.
    ScopeGuard undo([&] {
        if (madeFolder)
            removeFolder(folder);
        else if (copied)
            QFile::remove(database);
    });
    if (madeFolder && !QDir().mkpath(folder))
        throw AccountError(QStringLiteral("无法创建帐套文件夹：%1").arg(folder));
    if (!databaseExists) {
        // Journal files without their database belong to a database deleted earlier; left in place
        // they would be replayed into the fresh copy.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(database + QLatin1String(suffix));
        // The engine's online backup: a consistent copy even while sessions have the template open.
        try {
            backupDatabase(templatePath(), database, m_settings);
        } catch (const EngineError& e) {
            throw AccountError(
                QStringLiteral("无法复制帐套模板数据库到：%1（%2）").arg(database, e.message()));
        }
        copied = true;
    }
    auto insert = connection->prepareNative(QStringLiteral(
        "INSERT INTO Act_NVSys (CompanyCode, AccountNo, AccountName, CompanyName) VALUES (?, ?, ?, ?)"));
    insert->bind(1, companyCode());
    insert->bind(2, code);
    insert->bind(3, account.accountName);
    insert->bind(4, account.companyName);
    insert->step();
    transaction.commit();
    undo.dismiss();
}

void AccountStore::rename(const QString& code, const QString& newName) {
    checkCode(code);
    if (newName.trimmed().isEmpty())
        throw AccountError(QStringLiteral("帐套名称不能为空"));
    auto connection = openDatabase(systemDatabasePath(), m_settings);
    auto update = connection->prepareNative(
        QStringLiteral("UPDATE Act_NVSys SET AccountName = ? WHERE AccountNo = ? COLLATE BINARY"));
    update->bind(1, newName);
    update->bind(2, code);
    update->step();
    if (update->rowsAffected() == 0)
        throw AccountError(QStringLiteral("帐套不存在：%1").arg(code), errc::accountSetNotFound);
}

void AccountStore::remove(const QString& code) {
    const QString folder = folderPath(code); // checks the code before any path is used
    auto connection = openDatabase(systemDatabasePath(), m_settings);
    Transaction transaction(*connection);
    // The exact code: the folder to delete is named by it, and on a case-sensitive file system a code
    // in another letter case would name another folder.
    auto erase =
        connection->prepareNative(QStringLiteral("DELETE FROM Act_NVSys WHERE AccountNo = ? COLLATE BINARY"));
    erase->bind(1, code);
    erase->step();
    if (erase->rowsAffected() == 0)
        throw AccountError(QStringLiteral("帐套不存在：%1").arg(code), errc::accountSetNotFound);
    // The row goes only when the folder went too: a half-removed account set stays listed, so that
    // removing it can be tried again.
    if (!removeFolder(folder))
        throw AccountError(QStringLiteral("无法删除帐套文件夹：%1").arg(folder));
    transaction.commit();
}

} // namespace nv
