#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace nv {

/// The comma text of function items: items joined by ","; an item holding a blank, a comma or a double
/// quote is put in double quotes (inner quotes doubled).
QString joinFuncItems(const QStringList& items);
/// The items of a comma text as joinFuncItems writes it (quoted items unquoted).
QStringList splitFuncItems(const QString& text);

/// One row of the function tree as the rights window reads it for a group: the node and, when the
/// group holds a right for it, the group's name and granted items.
struct FuncTreeRow {
    QString nodeNo;
    QString caption;
    QString prevNodeNo;
    QString objectType;
    QString objectName;
    QString userGroupNo; ///< empty when the group holds no right for the node
    QString funcItems;
};

/// One node of the function tree with its check state and its place in the tree.
struct FuncNode {
    QString caption;
    QString nodeNo;
    QString prevNodeNo;
    QString objectType;
    QString objectName; ///< the governed command; empty for a grouping node
    QString funcItems;  ///< comma text of the granted items
    bool checked = false;
    int parent = -1;
    QVector<int> children;
};

/// The function tree of the rights window without widgets: building it from the rows of a group,
/// the check cascade (down to the children, up to the ancestors) and the statements that replace the
/// group's rights rows.
class FuncTree {
public:
    /// The item numbers of an object type, in the order the item table gives them.
    using ItemsOfType = std::function<QStringList(const QString& objectType)>;

    /// Builds the tree: one node per row in row order, checked when a group is given and the row's
    /// group equals it; then every node with a parent number becomes the last child of the first node
    /// (in the tree's current order) with that number. Nodes whose parent is missing stay at the top.
    static FuncTree build(const QVector<FuncTreeRow>& rows, const QString& group);

    int size() const { return int(m_nodes.size()); }
    const FuncNode& node(int index) const { return m_nodes[index]; }
    void setFuncItems(int index, const QString& items) { m_nodes[index].funcItems = items; }
    /// The top-level nodes in order.
    const QVector<int>& roots() const { return m_roots; }
    /// Every node, parents before their children (depth first, in child order).
    QVector<int> treeOrder() const;
    /// The node with that number, or -1.
    int find(const QString& nodeNo) const;

    /// A check box toggled: gives the node the state, cascades it to all descendants (a checked leaf
    /// with an object type is granted every item of its type, an unchecked one none) and propagates up
    /// (a checked node checks its ancestors; the last unchecked child unchecks its parent).
    void setChecked(int index, bool checked, const ItemsOfType& itemsOfType);

    /// The statements of "应用": delete every rights row of the group, then one insert per checked node
    /// that names a command, in tree order, dated `date`. Values are quoted.
    QStringList saveStatements(const QString& group, const QDate& date) const;

    /// The company code every rights row carries.
    static QString companyCode() { return QStringLiteral("NV"); }

private:
    void cascadeDown(int index, const ItemsOfType& itemsOfType);
    void propagateUp(int index);
    void attach(int child, int parent);
    bool isInSubtree(int candidate, int root) const;

    QVector<FuncNode> m_nodes;
    QVector<int> m_roots;
};

} // namespace nv
