#pragma once

#include "TableDef.h"

namespace nv {

/// Name of the system database in the data folder.
inline QString systemDatabaseFileName() {
    return QStringLiteral("NvSys.mdb");
}
/// Name of the archive database: the template in the data folder and each account set's copy.
inline QString archiveDatabaseFileName() {
    return QStringLiteral("NvData.mdb");
}

/// Tables of the system database (the account-set table).
const QVector<TableDef>& systemTables();

/// Tables of an archive database: the archive register and its records, value lists, departments,
/// staff, company settings, the users and rights tables, and the few tables of other modules that
/// the archive client reads.
const QVector<TableDef>& archiveTables();

/// The archive register and its side tables (register, lendings, lists, staff, settings).
QVector<TableDef> registerTables();
/// Users, groups, menus and function rights.
QVector<TableDef> rightsTables();

} // namespace nv
