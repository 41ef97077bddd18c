/*
 * Turns a click on a register column's title into a sort order, and that order into the order
 * clause sent to the server. columnName matches a field against a fixed list of column names,
 * ignoring letter case, and returns the list's own spelling. Both nextRegisterOrder and
 * registerOrderClause go through it, so only names from that list ever reach the clause.
 */
#include "RegisterOrder.h"

#include <QStringList>

namespace nv {

namespace {

/// The fields of the register's columns, as the server's table names them.
const QStringList& registerColumns() {
    static const QStringList columns{QStringLiteral("ItemType"), QStringLiteral("ItemNO"),
                                     QStringLiteral("ItemName"), QStringLiteral("DjDate"),
                                     QStringLiteral("GG"),       QStringLiteral("Config"),
                                     QStringLiteral("BZ")};
    return columns;
}

const QString kTieBreak = QStringLiteral("ItemNO");

} // namespace

/// The table's own spelling of a register column; empty when `field` is none.
QString columnName(const QString& field) {
    for (const QString& column : registerColumns())
        if (column.compare(field, Qt::CaseInsensitive) == 0)
            return column;
    return QString();
}

bool isRegisterColumn(const QString& field) {
    return !columnName(field).isEmpty();
}

// With current {ItemName, ascending}, a click on "itemname" gives {ItemName, descending}, a click
// on "GG" gives {GG, ascending}, and a click on "cJcZt", which is not in the list, returns current
// unchanged.
RegisterOrder nextRegisterOrder(const RegisterOrder& current, const QString& field) {
    const QString name = columnName(field);
    if (name.isEmpty())
        return current;
    if (current.field == name)
        return {name, !current.descending};
    return {name, false};
}

// The tie-break takes the same direction as the chosen column. {ItemName, descending} gives "
// order by ItemName desc,ItemNO desc", while {ItemNO, ascending} gives just " order by ItemNO",
// with no second ItemNO. An empty or unknown field gives back statementOrder.
QString registerOrderClause(const RegisterOrder& order, const QString& statementOrder) {
    if (order.field.isEmpty() || !isRegisterColumn(order.field))
        return statementOrder;
    const QString direction = order.descending ? QStringLiteral(" desc") : QString();
    QString clause = QStringLiteral(" order by ") + order.field + direction;
    if (order.field.compare(kTieBreak, Qt::CaseInsensitive) != 0)
        clause += QLatin1Char(',') + kTieBreak + direction;
    return clause;
}

} // namespace nv
