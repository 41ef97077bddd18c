#pragma once

#include "engine/EngineError.h"
#include "engine/EngineSettings.h"

#include <QString>
#include <QVector>

namespace nv {

/// One row of the account-set table.
struct AccountSet {
    QString companyCode;
    QString accountNo;
    QString accountName;
    QString companyName;

    friend bool operator==(const AccountSet&, const AccountSet&) = default;
};

/// A refused account-set operation; the message says why and is shown to the user as it stands.
class AccountError : public EngineError {
public:
    using EngineError::EngineError;
};

/// The account sets of a data folder: rows of Act_NVSys in NvSys.mdb and the folders
/// `<data>/<AccountNo>/` with their archive databases, copies of the template `<data>/NvData.mdb`.
/// Every code is checked before a path is built from it. Not thread-safe; each call opens and closes
/// its own connection, so several stores (in several threads or processes) may share one folder.
class AccountStore {
public:
    /// The company identifier that every account-set row carries.
    static QString companyCode() { return QStringLiteral("BC50A50F-C431-43F1-8E11-23AAE640437E"); }

    AccountStore(QString dataDir, EngineSettings settings);

    /// All rows, in the order in which they were added.
    QVector<AccountSet> list() const;

    /// Whether a code may name an account set: 1 to 50 ASCII letters or digits, nothing else, so that
    /// it is always a plain folder name inside the data folder.
    [[nodiscard]] static bool isValidCode(const QString& code);

    /// Creates an account set: checks the code, refuses a code that exists already in any letter case,
    /// makes the folder, copies the template there unless a database is already there (an existing
    /// one is kept as it is), and adds the row with companyCode(); a `companyCode` given in `account`
    /// is ignored. When adding the row fails, the folder or copy made here is removed again.
    /// Throws AccountError (or EngineError from the database).
    void create(const AccountSet& account);

    /// Changes the name of the account set with exactly this code. Throws AccountError when there is
    /// no such account set or the name is empty.
    void rename(const QString& code, const QString& newName);

    /// Removes the account set with exactly this code: its row, then its folder with everything in it.
    /// A missing folder still removes the row; a folder that cannot be removed keeps the row.
    /// Throws AccountError.
    void remove(const QString& code);

    /// The archive database of an account set: `<data>/<code>/NvData.mdb`. Throws AccountError for
    /// an invalid code.
    QString databasePath(const QString& code) const;
    /// The folder of an account set: `<data>/<code>`. Throws AccountError for an invalid code.
    QString folderPath(const QString& code) const;

    QString systemDatabasePath() const;
    QString templatePath() const;

private:
    /// Throws AccountError with the reason when the code is empty or not a valid code.
    static void checkCode(const QString& code);

    QString m_dataDir;
    EngineSettings m_settings;
};

} // namespace nv
