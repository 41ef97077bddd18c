/*
 * Writes the basic rows of a demo account set into an open archive connection, in a fixed order:
 * the category tree, the department tree, employee classes, employees and drop-down values. Each
 * writer first reads what its table already holds, so rows of the same name and parent are reused
 * and new codes and ids never collide with existing ones. TreeCodes keeps that bookkeeping for the
 * two tree tables, and placeNode writes through it. Alongside the flat department list, the tree
 * writer returns the indices of each top-level group, which writeEmployees uses to find heads and
 * writeBaseData uses to map categories to departments.
 */
#include "DemoBase.h"

#include "DemoRandom.h"
#include "DemoVocabulary.h"
#include "TableDef.h"
#include "core/DateText.h"
#include "engine/Engine.h"
#include "engine/SqlIdentifier.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <optional>

namespace nv::demo {

namespace {

/// The codes of a tree table (categories or departments): the rows already there, found by parent and
/// name, and fresh codes for new rows that never collide with existing ones.
class TreeCodes {
public:
    // Reads every existing row once. A row is top level when its ParentCode is null or 0, and both
    // cases are keyed under parent 0, so find() matches them alike.
    TreeCodes(Connection& archive, const QString& table, const QString& codeColumn,
              const QString& nameColumn) {
        auto rows = archive.prepareNative(
            QStringLiteral("SELECT %1, %2, \"ParentCode\" FROM %3 ORDER BY %1")
                .arg(quoteIdentifier(codeColumn), quoteIdentifier(nameColumn), quoteIdentifier(table)));
        while (rows->step()) {
            const qint64 code = rows->value(0).toLongLong();
            const bool topLevel = rows->kind(2) == ValueKind::Null || rows->int64(2) == 0;
            // Only a stored 0 sets the flag; a null parent also marks a top-level row but leaves
            // the flag false.
            if (topLevel && rows->kind(2) != ValueKind::Null)
                m_topLevelZeroSeen = true;
            m_used.insert(code);
            m_largest = qMax(m_largest, code);
            // When two rows share a parent and name, the later one read wins, because
            // QHash::insert replaces the earlier entry.
            m_byName.insert(key(topLevel ? 0 : rows->int64(2), rows->value(1).toString()), code);
        }
    }

    /// The code of the row named `name` under `parent` (0: top level), if there is one.
    std::optional<qint64> find(qint64 parent, const QString& name) const {
        const auto it = m_byName.constFind(key(parent, name));
        if (it == m_byName.cend())
            return std::nullopt;
        return *it;
    }

    /// `preferred` when no row uses it yet, otherwise one above the largest code in use.
    qint64 take(qint64 preferred) {
        // The fallback is one above the largest code read or handed out, so it can never collide:
        // with 1, 2 and 101 in use, take(101) returns 102 and a second take(101) returns 103.
        const qint64 code = m_used.contains(preferred) ? m_largest + 1 : preferred;
        m_used.insert(code);
        m_largest = qMax(m_largest, code);
        return code;
    }

    /// Whether the existing top-level rows carry the parent code 0 rather than an empty one.
    bool topLevelZeroSeen() const { return m_topLevelZeroSeen; }

private:
    static QString key(qint64 parent, const QString& name) {
        // The unit-separator character keeps the parent number apart from the name, so parent 1
        // with name "12" and parent 11 with name "2" give different keys.
        return QString::number(parent) + QLatin1Char('\x1f') + name;
    }

    // m_used holds every code read or handed out. m_byName maps parent and name to a code so that
    // existing rows are reused.
    QSet<qint64> m_used;
    QHash<QString, qint64> m_byName;
    qint64 m_largest = 0;
    bool m_topLevelZeroSeen = false;
};

/// Writes one tree row unless a row of that name and parent exists; returns its code either way.
/// `preferred` is the code the row gets when it is free: readable codes such as 1, 101, 10101.
qint64 placeNode(TreeCodes& codes, Statement& insert, qint64 parent, const QVariant& parentValue,
                 const QString& name, qint64 preferred) {
    // An existing node keeps its code and nothing is inserted, so children placed afterwards hang
    // under that existing code.
    if (const auto existing = codes.find(parent, name))
        return *existing;
    const qint64 code = codes.take(preferred);
    insert.bind(1, code);
    insert.bind(2, name);
    insert.bind(3, parentValue);
    insert.bind(4, false);
    insert.step();
    // Resetting the statement lets it take the next row's bindings.
    insert.reset();
    return code;
}

// Walks categoryTree() depth first and returns one LeafUse for every leaf in the tree, whether its
// row was written now or found. A leaf's top is its top-level category's position in
// categoryTree(), not that category's code.
QVector<LeafUse> writeCategories(Connection& archive) {
    TreeCodes codes(archive, QStringLiteral("Pub_ItemType"), QStringLiteral("ItemType"),
                    QStringLiteral("TypeName"));
    auto insert = archive.prepareNative(
        QStringLiteral("INSERT INTO \"Pub_ItemType\" (\"ItemType\", \"TypeName\", \"ParentCode\", \"ZT\") "
                       "VALUES (?, ?, ?, ?)"));
    QVector<LeafUse> leaves;
    const QVector<TopCategory>& tree = categoryTree();
    for (int t = 0; t < tree.size(); ++t) {
        const TopCategory& top = tree.at(t);
        // Top-level categories have an empty parent code: the tree control starts from those.
        const qint64 topCode = placeNode(codes, *insert, 0, QVariant(), top.name, t + 1);
        for (int m = 0; m < top.children.size(); ++m) {
            const MiddleCategory& middle = top.children.at(m);
            const qint64 middleCode =
                placeNode(codes, *insert, topCode, topCode, middle.name, topCode * 100 + m + 1);
            for (int l = 0; l < middle.leaves.size(); ++l) {
                const LeafCategory& leaf = middle.leaves.at(l);
                placeNode(codes, *insert, middleCode, middleCode, leaf.name, middleCode * 100 + l + 1);
                leaves.append({leaf.name, t, leaf.titlePatterns});
            }
        }
    }
    return leaves;
}

// Returns the departments flat, each top-level one followed by its sections. For each entry of
// departmentTree(), it fills departmentsOfTop with the indices of that group in the returned
// vector, the top-level department first.
QVector<DepartmentUse> writeDepartments(Connection& archive, QVector<QVector<int>>& departmentsOfTop) {
    TreeCodes codes(archive, QStringLiteral("BM"), QStringLiteral("ID"), QStringLiteral("MC"));
    // Follow the template: its top-level department carries 0 as parent code (an empty one when the
    // table holds only such rows).
    const bool emptyTable = !archive.prepareNative(QStringLiteral("SELECT 1 FROM \"BM\" LIMIT 1"))->step();
    const QVariant topParent = (codes.topLevelZeroSeen() || emptyTable) ? QVariant(0) : QVariant();
    auto insert = archive.prepareNative(
        QStringLiteral("INSERT INTO \"BM\" (\"ID\", \"MC\", \"ParentCode\", \"ZT\") VALUES (?, ?, ?, ?)"));
    QVector<DepartmentUse> departments;
    const QVector<DepartmentNode>& tree = departmentTree();
    departmentsOfTop.clear();
    for (int t = 0; t < tree.size(); ++t) {
        const DepartmentNode& top = tree.at(t);
        QVector<int> members;
        const qint64 topId = placeNode(codes, *insert, 0, topParent, top.name, t + 1);
        // Position 0 of each group is the top-level department, and writeEmployees treats it as
        // such.
        members.append(int(departments.size()));
        departments.append({topId, top.name, {}});
        for (int s = 0; s < top.sections.size(); ++s) {
            const QString& section = top.sections.at(s);
            // Section codes nest under their top: with top id 3, section index 1 prefers code 302.
            const qint64 id = placeNode(codes, *insert, topId, topId, section, topId * 100 + s + 1);
            members.append(int(departments.size()));
            departments.append({id, section, {}});
        }
        departmentsOfTop.append(members);
    }
    return departments;
}

/// The employee classes: those of the table, or the standard ones written now when it is empty.
QVector<qint64> writeEmployeeClasses(Connection& archive) {
    QVector<qint64> ids;
    auto existing = archive.prepareNative(QStringLiteral("SELECT \"ID\" FROM \"YGLB\" ORDER BY \"ID\""));
    while (existing->step())
        ids.append(existing->int64(0));
    // A table that already has rows keeps its classes; the standard list is written only into an
    // empty one.
    if (!ids.isEmpty())
        return ids;
    auto insert =
        archive.prepareNative(QStringLiteral("INSERT INTO \"YGLB\" (\"ID\", \"MC\") VALUES (?, ?)"));
    const QStringList& classes = staffWords().employeeClasses;
    for (int i = 0; i < classes.size(); ++i) {
        // Ids are the list positions counted from 1.
        insert->bind(1, i + 1);
        insert->bind(2, classes.at(i));
        insert->step();
        insert->reset();
        ids.append(i + 1);
    }
    return ids;
}

// Draws one decimal digit at a time, so leading zeros are kept and the text always has `count`
// characters.
QString digits(Random& random, int count) {
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i)
        text.append(QLatin1Char(char('0' + random.below(10))));
    return text;
}

QString dayText(qint64 julianDay) {
    return dateText(QDate::fromJulianDay(julianDay));
}

/// Writes the employees of every department: the head first, then the staff.
void writeEmployees(Connection& archive, Random& random, QVector<DepartmentUse>& departments,
                    QVector<QVector<int>>& departmentsOfTop, BaseData& base) {
    // Names and ids must not repeat the rows already in YG, so both are read before anything is
    // written.
    const QVector<qint64> classes = writeEmployeeClasses(archive);
    QSet<QString> names;
    qint64 nextId = 1;
    {
        auto existing = archive.prepareNative(QStringLiteral("SELECT \"ID\", \"XM\" FROM \"YG\""));
        while (existing->step()) {
            // nextId ends up one above the largest existing id, or stays 1 for an empty table.
            nextId = qMax(nextId, existing->int64(0) + 1);
            names.insert(existing->value(1).toString());
        }
    }
    auto insert = archive.prepareNative(QStringLiteral(
        "INSERT INTO \"YG\" (\"ID\", \"BH\", \"XM\", \"XB\", \"BMID\", \"YGLBID\", \"ZW\", \"CSRQ\", \"XL\", "
        "\"DH\", \"MOVEPHONE\", \"RZRQ\", \"JSFF\", \"JBGZ\", \"LZ\", \"YWYBZ\", \"HF\", \"MZ\", \"CB\") "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));

    const PersonNames& people = personNames();
    const StaffWords& staff = staffWords();
    const QStringList mobilePrefixes{"138", "139", "136", "137", "135", "150",
                                     "151", "158", "186", "188", "189"};
    const qint64 firstBirth = QDate(1962, 1, 1).toJulianDay();
    const qint64 lastBirth = QDate(2002, 12, 31).toJulianDay();
    const qint64 firstJoin = QDate(1995, 1, 1).toJulianDay();
    const qint64 lastJoin = QDate(2026, 6, 30).toJulianDay();
    const QString archiveRoom = QStringLiteral("档案室");

    for (int t = 0; t < departmentsOfTop.size(); ++t) {
        const QVector<int>& members = departmentsOfTop.at(t);
        // For every employee under this top-level department, sections included, column 16 is
        // bound from this flag.
        const bool sales = departmentTree().at(t).name == QStringLiteral("市场部");
        for (int position = 0; position < members.size(); ++position) {
            DepartmentUse& department = departments[members.at(position)];
            const bool topLevel = position == 0;
            const bool isArchiveRoom = department.name == archiveRoom;
            // Top-level departments get two people; each section gets a draw between 3 and 6.
            const int headcount = topLevel ? 2 : random.between(3, 6);
            for (int n = 0; n < headcount; ++n) {
                const bool male = random.percent(50);
                QString name;
                // One draw per statement: the order in which operands are evaluated is unspecified, and
                // the draws must come in a fixed order for a seed to give the same rows everywhere.
                const QStringList& given = male ? people.maleGiven : people.femaleGiven;
                do {
                    name = random.pick(people.surnames);
                    name += random.pick(given);
                    if (random.percent(70))
                        name += random.pick(given);
                } while (names.contains(name));
                names.insert(name);

                // The first person of each department is its head. A top-level department gets the
                // office-head post when its name ends with the office suffix tested here,
                // otherwise the department-head post. A section gets the office-head post when its
                // name ends with the room character, otherwise the section-head post.
                QString post;
                if (n == 0 && topLevel)
                    post = department.name.endsWith(QStringLiteral("办公室")) ? staff.officeHead
                                                                              : staff.departmentHead;
                else if (n == 0)
                    post = department.name.endsWith(QChar(u'室')) ? staff.officeHead : staff.sectionHead;
                else if (isArchiveRoom)
                    post = QStringLiteral("档案管理员");
                else
                    post = random.pick(staff.staffPosts);

                // Birth falls in the fixed range. Joining is at least 22*365 days after birth and
                // never before the first join day. The span is at least one day, so the draw is
                // never below(0).
                const qint64 birth = firstBirth + random.below(quint32(lastBirth - firstBirth + 1));
                const qint64 earliestJoin = qMax(firstJoin, birth + 22 * 365);
                const qint64 joined =
                    earliestJoin + random.below(quint32(qMax<qint64>(1, lastJoin - earliestJoin + 1)));
                // People born before 1996 are married with an 85 percent chance, later ones with
                // 30 percent.
                const bool married = random.percent(birth < QDate(1996, 1, 1).toJulianDay() ? 85 : 30);

                insert->bind(1, nextId);
                // The staff number is the id padded to four digits: id 42 gives E0042, and ids
                // above 9999 simply grow longer.
                insert->bind(2, QStringLiteral("E%1").arg(nextId, 4, 10, QLatin1Char('0')));
                insert->bind(3, name);
                insert->bind(4, male ? QStringLiteral("男") : QStringLiteral("女"));
                insert->bind(5, department.id);
                // In 80 percent of cases the employee gets the first class; otherwise the class is
                // drawn from all classes, which can also land on the first.
                insert->bind(6, random.percent(80) ? classes.first() : random.pick(classes));
                insert->bind(7, post);
                insert->bind(8, dayText(birth));
                insert->bind(9, random.pick(staff.education));
                insert->bind(10, QStringLiteral("0571-8") + digits(random, 7));
                QString mobile = random.pick(mobilePrefixes);
                mobile += digits(random, 8);
                insert->bind(11, mobile);
                insert->bind(12, dayText(joined));
                insert->bind(13, 1); // monthly pay
                insert->bind(14,
                             double(n == 0 ? random.between(90, 160) * 100 : random.between(30, 120) * 100));
                insert->bind(15, false);
                insert->bind(16, sales);
                insert->bind(17, true);
                insert->bind(18, random.percent(94)
                                     ? QStringLiteral("汉族")
                                     : random.pick(QStringList{"回族", "满族", "壮族", "蒙古族"}));
                insert->bind(19, married);
                insert->step();
                insert->reset();
                ++nextId;

                // Employees are appended in insertion order, so the first name in a department's
                // list is its head, which ItemWriter later uses as approver.
                department.employees.append(name);
                base.employees.append(name);
                if (isArchiveRoom)
                    base.archivists.append(name);
            }
        }
    }
    // When no department carries the archive-room name, every employee serves as an archivist, so
    // later picks never draw from an empty list.
    if (base.archivists.isEmpty())
        base.archivists = base.employees;
}

/// Adds the drop-down values of listValues() that a list lacks, numbered after the largest id.
void writeListValues(Connection& archive) {
    // Keys pair the list id and the value, as in TreeCodes. countOfList counts the values each
    // list already holds.
    qint64 largestId = 0;
    QSet<QString> present;
    QHash<qint64, int> countOfList;
    {
        auto rows =
            archive.prepareNative(QStringLiteral("SELECT \"id\", \"Pid\", \"Name\" FROM \"zc_Project\""));
        while (rows->step()) {
            largestId = qMax(largestId, rows->int64(0));
            present.insert(QString::number(rows->int64(1)) + QLatin1Char('\x1f') + rows->value(2).toString());
            ++countOfList[rows->int64(1)];
        }
    }
    auto insert =
        archive.prepareNative(QStringLiteral("INSERT INTO \"zc_Project\" (\"id\", \"Pid\", \"Name\", "
                                             "\"Flag\", \"OrderIndex\") VALUES (?, ?, ?, 0, ?)"));
    for (const ListValues& list : listValues()) {
        for (const QString& value : list.values) {
            const QString key = QString::number(list.list) + QLatin1Char('\x1f') + value;
            if (present.contains(key))
                continue;
            present.insert(key);
            // New values are numbered after the list's existing ones: a list holding two values
            // gets its first added value at position 3, stored as "03".
            const int position = ++countOfList[list.list];
            // Ids continue above the largest id in the whole table, not per list.
            insert->bind(1, ++largestId);
            insert->bind(2, list.list);
            insert->bind(3, value);
            insert->bind(4, QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0')));
            insert->step();
            insert->reset();
        }
    }
}

} // namespace

// The order of these calls is required: writeEmployees fills the department lists made by
// writeDepartments, and the category-to-department map reads departmentsOfTop. Of these writers,
// only writeEmployees draws from `random`, so its draws keep a fixed order.
BaseData writeBaseData(Connection& archive, Random& random) {
    BaseData base;
    base.leaves = writeCategories(archive);
    QVector<QVector<int>> departmentsOfTop;
    base.departments = writeDepartments(archive, departmentsOfTop);
    writeEmployees(archive, random, base.departments, departmentsOfTop, base);
    writeListValues(archive);

    const QVector<DepartmentNode>& departments = departmentTree();
    for (const TopCategory& top : categoryTree()) {
        QVector<int> preferred;
        for (int d = 0; d < departments.size(); ++d) {
            // Categories are matched to departments by name. When several top-level departments
            // share the name, the last one wins; with no match the category gets an empty list,
            // which departmentFor treats as "any department".
            if (departments.at(d).name == top.department)
                preferred = departmentsOfTop.at(d);
        }
        base.departmentsOfCategory.append(preferred);
    }
    return base;
}

} // namespace nv::demo
