#pragma once

#include <QString>

namespace nv {

/// The order of the archive register chosen by a click on a column title: the column's field and its
/// direction. An empty field: the order of the statement that loaded the register.
struct RegisterOrder {
    QString field;
    bool descending = false;
    friend bool operator==(const RegisterOrder&, const RegisterOrder&) = default;
};

/// The order after a click on the title of `field`: ascending first, the other way round on each
/// further click of the same title. A field that is not a register column leaves the order as it is.
RegisterOrder nextRegisterOrder(const RegisterOrder& current, const QString& field);

/// Whether `field` is one of the register's columns (the only names an order clause is built from).
bool isRegisterColumn(const QString& field);

/// The order clause for the server, with its leading blank: " order by ItemName desc,ItemNO desc".
/// The archive number follows as a tie-break, so that rows of equal values keep one order from one
/// load to the next. `statementOrder` (" order by ItemNO") stands when no column was chosen.
QString registerOrderClause(const RegisterOrder& order, const QString& statementOrder);

} // namespace nv
