#pragma once

// The words the demo-data generator builds its rows from: archive categories with the title patterns
// of their files, departments, names, posts and the values of the drop-down lists.

#include <QString>
#include <QStringList>
#include <QVector>

namespace nv::demo {

/// A leaf category and the patterns its file titles are built from. A pattern holds literal text and
/// placeholders: {Y} year, {M} month, {Q} quarter (一 … 四), {N} a small number, {D} a department,
/// {T} an administrative topic, {P} a research or product project, {B} a construction project,
/// {G} a piece of equipment, {A} an accounting subject, {E} an employee.
struct LeafCategory {
    QString name;
    QStringList titlePatterns;
};

struct MiddleCategory {
    QString name;
    QVector<LeafCategory> leaves;
};

/// A top-level category: its archive-number prefix ("WS" gives "WS-2019-000123"), its share of the
/// register in percent and the top-level department whose files it mostly holds (empty: any).
struct TopCategory {
    QString name;
    QString numberPrefix;
    int weight = 0;
    QString department;
    QVector<MiddleCategory> children;
};

/// The three-level category tree. Every category name is unique across the whole tree, because
/// archive items refer to their category by name.
const QVector<TopCategory>& categoryTree();

/// A top-level department and the names of its sections.
struct DepartmentNode {
    QString name;
    QStringList sections;
};

/// The two-level department tree; names are unique, because items and loans refer to them by name.
const QVector<DepartmentNode>& departmentTree();

/// A value with its weight; a pick chooses among the entries in proportion to the weights.
struct Weighted {
    QString value;
    int weight = 1;
};

/// Words of the titles and remarks.
struct TitleWords {
    QStringList topics;
    QStringList projects;
    QStringList constructions;
    QStringList equipment;
    QStringList accountingSubjects;
};
const TitleWords& titleWords();

/// Names of people: common surnames and the characters of given names, by sex.
struct PersonNames {
    QStringList surnames;
    QStringList maleGiven;
    QStringList femaleGiven;
};
const PersonNames& personNames();

/// Posts of department heads, section heads and staff; education levels; employee classes.
struct StaffWords {
    QString departmentHead;
    QString officeHead; ///< the head of an office (a department whose name ends in 办公室)
    QString sectionHead;
    QStringList staffPosts;
    QVector<Weighted> education;
    QStringList employeeClasses;
};
const StaffWords& staffWords();

/// Values of the register's columns that come from the drop-down lists, with their weights, and the
/// list each belongs to (zc_Project.Pid).
struct ItemValues {
    QVector<Weighted> secrecyGrades; ///< GG
    QVector<Weighted> acquisitions;  ///< IncType, list 9993
    QVector<Weighted> states;        ///< Use when the item is not lent out, list 9995
    QString lentState;               ///< Use of an item that is lent out, list 9995
    QVector<Weighted> places;        ///< Area, list 9996
    QVector<Weighted> units;         ///< Unit, list 9998
    QVector<Weighted> retention;     ///< S_zdy1, the retention period
    QStringList remarks;             ///< BZ when it is not empty
    QStringList returnRemarks;       ///< zc_gh.bz when it is not empty
};
const ItemValues& itemValues();

/// Values the drop-down lists should offer besides those of the template (list number, values).
struct ListValues {
    int list = 0;
    QStringList values;
};
QVector<ListValues> listValues();

} // namespace nv::demo
