#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace nv {

/// Initial rows of one table of the template archive database. A null QVariant stores an empty column.
struct SeedRows {
    QString table;
    QStringList columns;
    QVector<QVariantList> rows;
};

/// The built-in administrator, its group and the group's department in the template.
struct TemplateAdmin {
    static QString userCode() { return QStringLiteral("SYS"); }
    static QString userName() { return QStringLiteral("系统管理员"); }
    static QString groupName() { return QStringLiteral("系统管理组"); }
    static int departmentId() { return 1; }
    static QString departmentName() { return QStringLiteral("总经理办公室"); }
};

/// Every initial row of the template archive database, table by table in insertion order: the
/// administrator, its group and department, the company record, the Excel import map, the value-list
/// headings with a few values, the employee code lists, two archive categories, and the function tree,
/// function items, menus and actions with the administrator group's rights. The rights rows carry
/// `grantDate` ("YYYY-MM-DD") as the day of the grant.
QVector<SeedRows> templateRows(const QString& grantDate);

/// The rows of the users, menus and function-rights tables.
QVector<SeedRows> rightsSeedRows(const QString& grantDate);
/// The rows of the drop-down value lists (zc_Project) and the employee code lists (Pub_Project).
QVector<SeedRows> listSeedRows();

} // namespace nv
