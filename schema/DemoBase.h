#pragma once

// The basic data of a demo account set, written before its archive items: categories, departments,
// employee classes, employees and extra drop-down values. Internal to the demo-data generator.

#include <QString>
#include <QStringList>
#include <QVector>

namespace nv {

class Connection;

namespace demo {

class Random;

/// A leaf category as the items use it: its name and the index of its top-level category in
/// categoryTree().
struct LeafUse {
    QString name;
    int top = 0;
    QStringList titlePatterns;
};

/// A department as the items and loans use it.
struct DepartmentUse {
    qint64 id = 0;
    QString name;
    QStringList employees; ///< first the head
};

/// What the items are built from once the basic data is written.
struct BaseData {
    QVector<LeafUse> leaves;
    QVector<DepartmentUse> departments;
    /// For each top-level category, the departments whose files it mostly holds (empty: any).
    QVector<QVector<int>> departmentsOfCategory;
    QStringList employees;
    /// The archive room's staff: keepers, registrars and lenders of the items.
    QStringList archivists;
};

/// Writes the category tree, the departments, employee classes (when the table is empty), employees
/// and the drop-down values that the template lacks. Reads the rows already there so that no code or
/// id is used twice and rows of the same name and parent are reused, not duplicated.
BaseData writeBaseData(Connection& archive, Random& random);

} // namespace demo
} // namespace nv
