#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace nv {

/// How a changed or deleted row is located.
enum class UpdateMode {
    All,     ///< by the values, as first read, of every locating column
    Changed, ///< by the key columns plus the values, as first read, of the columns that changed
    KeyOnly, ///< by the key columns alone
};

/// Which database a provider's query runs on.
enum class ProviderDatabase {
    Account, ///< the account set's archive database (Cn): statement rule and log apply
    System,  ///< the system database (conAccounts): no rule, no log
};

/// One named data provider of a remote object: the query it serves and how its rows are written back.
struct ProviderDef {
    QString name{};        ///< provider name, e.g. "pZC_Item"
    QString component{};   ///< name of its query, e.g. "ZC_Item" (SetFilter names queries)
    QString designedSql{}; ///< the query's own text; empty when the client always sends one
    UpdateMode mode = UpdateMode::All;
    /// Mode All: the columns that locate a row. Empty: every column of the base table in the result,
    /// except blob, memo and not-written columns.
    QStringList locating{};
    /// Modes Changed and KeyOnly: the key columns; flagged "key" in column descriptions in every mode.
    /// Empty: the locating columns when listed, else the base table's primary key.
    QStringList keys{};
    /// Result columns never written back (joined or computed values).
    QStringList notWritten{};
    /// Columns the query delivers, in this order, whatever its text; empty: every column of the result.
    QStringList declared{};
    ProviderDatabase database = ProviderDatabase::Account;
    /// The query serves only its designed text and its provider takes no executes and only the changes
    /// that the object allows (the account-set list).
    bool fixedSql = false;
};

/// The providers of the main object ("Zorbat.datas") that this system serves.
const QVector<ProviderDef>& mainObjectProviders();
/// The providers of the report object ("Zorbat.DatasBb") that this system serves.
const QVector<ProviderDef>& reportObjectProviders();

/// Providers of the main object that serve the inventory, purchasing, sales, production,
/// property-management, staff, payroll, office and retail modules, which this system does not contain.
const QStringList& unavailableMainObjectProviders();
/// The report object's report providers, which this system does not contain (pBbPub is served).
const QStringList& unavailableReportObjectProviders();

/// The provider of that name (compared without regard to case), or null.
const ProviderDef* findProvider(const QVector<ProviderDef>& providers, const QString& name);
/// The provider whose query has that component name (compared without regard to case), or null.
const ProviderDef* findProviderByComponent(const QVector<ProviderDef>& providers, const QString& component);

} // namespace nv
