/*
 * Keeps the rights window's function tree apart from its widgets. build turns a group's rows into
 * nodes in one vector, linked by parent index and child lists, with nodes that find no parent kept
 * as roots; treeOrder, find and saveStatements walk that structure depth first. setChecked keeps
 * the check states consistent by cascading down and then propagating up. joinFuncItems and
 * splitFuncItems convert item lists to and from their comma text.
 */
#include "PopedomTree.h"

#include "client/data/SqlQuote.h"

namespace nv {

// Example: the items a, b c and x"y give a,"b c","x""y"; an empty list gives the empty string.
QString joinFuncItems(const QStringList& items) {
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items) {
        const bool quote = item.contains(QLatin1Char(' ')) || item.contains(QLatin1Char(',')) ||
                           item.contains(QLatin1Char('"'));
        if (quote) {
            QString inner = item;
            inner.replace(QLatin1String("\""), QLatin1String("\"\""));
            parts.append(QLatin1Char('"') + inner + QLatin1Char('"'));
        } else {
            parts.append(item);
        }
    }
    return parts.join(QLatin1Char(','));
}

QStringList splitFuncItems(const QString& text) {
    QStringList items;
    // Empty text yields no items rather than one empty item, while "a," yields a and one empty
    // item through the final append.
    if (text.isEmpty())
        return items;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote character and a single one
                // closes the quoted part, so "x""y" reads back as x"y.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    current.append(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current.append(c);
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            items.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    items.append(current);
    return items;
}

FuncTree FuncTree::build(const QVector<FuncTreeRow>& rows, const QString& group) {
    FuncTree tree;
    tree.m_nodes.reserve(rows.size());
    for (const FuncTreeRow& row : rows) {
        FuncNode node;
        node.caption = row.caption;
        node.nodeNo = row.nodeNo;
        node.prevNodeNo = row.prevNodeNo;
        node.objectType = row.objectType;
        node.objectName = row.objectName;
        node.funcItems = row.funcItems;
        // Without a group no node starts checked, even for rows whose group column is empty.
        node.checked = !group.isEmpty() && row.userGroupNo == group;
        // Every node starts as a root; the second pass moves the ones with a parent number under
        // their parent.
        tree.m_roots.append(int(tree.m_nodes.size()));
        tree.m_nodes.append(node);
    }
    for (int i = 0; i < tree.size(); ++i) {
        const QString& prev = tree.m_nodes[i].prevNodeNo;
        if (prev.isEmpty())
            continue;
        // The order is taken once per node, so earlier attachments are already in place, and a
        // duplicated parent number resolves to the first match in tree order, not row order.
        for (int candidate : tree.treeOrder()) {
            // A node cannot become a child of itself or of one of its own descendants.
            if (tree.m_nodes[candidate].nodeNo == prev && !tree.isInSubtree(candidate, i)) {
                tree.attach(i, candidate);
                break;
            }
        }
    }
    return tree;
}

bool FuncTree::isInSubtree(int candidate, int root) const {
    for (int at = candidate; at >= 0; at = m_nodes[at].parent)
        if (at == root)
            return true;
    return false;
}

void FuncTree::attach(int child, int parent) {
    FuncNode& node = m_nodes[child];
    // The child leaves its old place (a parent's child list or the root list) before joining the
    // new parent, so it is never listed twice.
    if (node.parent >= 0)
        m_nodes[node.parent].children.removeOne(child);
    else
        m_roots.removeOne(child);
    node.parent = parent;
    m_nodes[parent].children.append(child);
}

QVector<int> FuncTree::treeOrder() const {
    QVector<int> order;
    order.reserve(m_nodes.size());
    std::function<void(int)> visit = [&](int index) {
        order.append(index);
        for (int child : m_nodes[index].children)
            visit(child);
    };
    for (int root : m_roots)
        visit(root);
    return order;
}

int FuncTree::find(const QString& nodeNo) const {
    for (int index : treeOrder())
        if (m_nodes[index].nodeNo == nodeNo)
            return index;
    return -1;
}

void FuncTree::setChecked(int index, bool checked, const ItemsOfType& itemsOfType) {
    m_nodes[index].checked = checked;
    cascadeDown(index, itemsOfType);
    propagateUp(index);
}

void FuncTree::cascadeDown(int index, const ItemsOfType& itemsOfType) {
    FuncNode& node = m_nodes[index];
    // Only leaves with an object type carry items: checked, they get every item of the type joined
    // by commas; unchecked, or without an itemsOfType function, their items are cleared.
    if (node.children.isEmpty() && !node.objectType.isEmpty())
        node.funcItems =
            node.checked && itemsOfType ? itemsOfType(node.objectType).join(QLatin1Char(',')) : QString();
    const bool checked = node.checked;
    const QVector<int> children = node.children;
    for (int child : children) {
        m_nodes[child].checked = checked;
        cascadeDown(child, itemsOfType);
    }
}

void FuncTree::propagateUp(int index) {
    const int parent = m_nodes[index].parent;
    if (parent < 0)
        return;
    FuncNode& up = m_nodes[parent];
    // Example: parent P with children A and B, A checked and B not; unchecking A leaves none
    // checked, so P is unchecked and the same test runs for P's parent.
    if (!m_nodes[index].checked) {
        const bool anyChecked =
            std::any_of(up.children.cbegin(), up.children.cend(), [&](int c) { return m_nodes[c].checked; });
        if (!anyChecked)
            up.checked = false;
    } else if (!up.checked) {
        up.checked = true;
    }
    propagateUp(parent);
}

QStringList FuncTree::saveStatements(const QString& group, const QDate& date) const {
    const QString company = QuotedStr(companyCode());
    const QString quotedGroup = QuotedStr(group);
    // The delete comes first so that the inserts fully replace the group's rows for this company.
    QStringList statements{
        QStringLiteral("delete from Sys_GroupFuncRight where CompanyCode=%1 and UserGroupNo=%2")
            .arg(company, quotedGroup)};
    const QString day = QuotedStr(date.toString(QStringLiteral("yyyy-MM-dd")));
    for (int index : treeOrder()) {
        const FuncNode& node = m_nodes[index];
        // Grouping nodes without an object name are never written, even when checked.
        if (node.objectName.isEmpty() || !node.checked)
            continue;
        // Values follow the table's column order: company, group, node number, object name, item
        // text, then the date as yyyy-MM-dd.
        statements.append(QStringLiteral("insert into Sys_GroupFuncRight values(%1,%2,%3,%4,%5,%6)")
                              .arg(company, quotedGroup, QuotedStr(node.nodeNo), QuotedStr(node.objectName),
                                   QuotedStr(node.funcItems), day));
    }
    return statements;
}

} // namespace nv
