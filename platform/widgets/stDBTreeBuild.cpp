// Building the tree from the records of a newly shown dataset: one node per record, each put under
// its parent (or parked under the root as an orphan, with cycles reported), siblings sorted.

#include "dataset/ClientDataSet.h"
#include "stDBTree.h"
#include "stDBTreeFields.h"

#include <QScopeGuard>
#include <algorithm>

namespace nv {

// ---- Building ---------------------------------------------------------------------------------------------

void TstDBTree::ActiveChanged(bool active) {
    try {
        BuildTree(active);
    } catch (...) {
        reportError(std::current_exception());
    }
}

void TstDBTree::clearNodes() {
    m_clearing = true;
    ++m_structureChange;
    const auto done = qScopeGuard([this] {
        m_clearing = false;
        --m_structureChange;
    });
    m_nodeIndex.clear();
    m_orphanList.clear();
    m_editNode = nullptr;
    m_rootNode = nullptr;
    m_clickedIndex = QPersistentModelIndex();
    beginUpdate();
    clear();
    endUpdate();
}

TDbTreeNode* TstDBTree::newRootNode() {
    auto* root = new TDbTreeNode(this);
    root->setText(0, QStringLiteral("全部"));
    return root;
}

TDbTreeNode* TstDBTree::createCurrentNode(const RecordFields& fields) {
    auto node = std::make_unique<TDbTreeNode>(this);
    try {
        node->setKey(fieldText(fields.key));
        node->setUpKey(fieldText(fields.upKey));
        node->setSortKey(sortText(fields.sort));
        if (OnAddData)
            OnAddData(*this, &node->record().Data);
        node->setText(0, captionOf(fields));
    } catch (const std::exception&) {
        // A record whose node cannot be made is left out.
        return nullptr;
    }
    return node.release();
}

void TstDBTree::BuildTree(bool active) {
    clearNodes();
    ClientDataSet* dataSet = openDataSet();
    if (!active || !dataSet || !linkActive())
        return;
    if (!findField(m_dataInfo.KeyField) || !findField(m_dataInfo.UpKeyField))
        return;
    if (m_dataInfo.DisplayFields.isEmpty())
        m_dataInfo.DisplayFields = m_dataInfo.KeyField;
    m_fieldList = parseCommaText(m_dataInfo.DisplayFields);
    for (const QString& name : m_fieldList) {
        if (!findField(name))
            return;
    }

    beginUpdate();
    const auto updated = qScopeGuard([this] { endUpdate(); });
    if (m_options.testFlag(TTreeOption::toRootNode))
        m_rootNode = newRootNode();

    std::vector<TDbTreeNode*> created;
    dataSet->disableControls();
    const Bookmark mark = dataSet->bookmark();
    const auto enabled = qScopeGuard([dataSet] { dataSet->enableControls(); });
    try {
        const RecordFields fields = recordFields();
        dataSet->first();
        while (!dataSet->eof()) {
            if (TDbTreeNode* node = createCurrentNode(fields)) {
                created.push_back(node);
                GetImageIndex(node);
            }
            dataSet->next();
        }
    } catch (...) {
        placeUnbuilt(created);
        throw;
    }
    buildHierarchy(created);
    collapseAll();
    if (mark.isValid() && dataSet->bookmarkValid(mark))
        dataSet->gotoBookmark(mark);
}

void TstDBTree::placeUnbuilt(const std::vector<TDbTreeNode*>& created) {
    // Reading the records failed: the nodes made so far stay on the top level, in record order.
    QList<QTreeWidgetItem*> top;
    if (m_rootNode)
        top.append(m_rootNode);
    for (TDbTreeNode* node : created) {
        top.append(node);
        indexInsert(node);
    }
    addTopLevelItems(top);
}

// Every record node is put under its parent, in descending key order, each as the first child of its
// target, as if moved there one after the other. Moving tree items one at a time costs a scan of
// their siblings each, so the moves are worked out on the nodes first (where each node goes, which
// orphans and cycles are met, in that order) and the finished levels are attached in one go.
void TstDBTree::buildHierarchy(const std::vector<TDbTreeNode*>& created) {
    m_nodeIndex = created;
    std::stable_sort(m_nodeIndex.begin(), m_nodeIndex.end(), [](const TDbTreeNode* a, const TDbTreeNode* b) {
        return compareSortBytes(a->foldedKey(), b->foldedKey()) < 0;
    });
    for (TDbTreeNode* node : m_nodeIndex)
        node->m_indexed = true;
    m_buildTopMoved.clear();
    for (auto it = m_nodeIndex.rbegin(); it != m_nodeIndex.rend(); ++it)
        attachWhileBuilding(*it);

    m_order = currentOrder();
    const TreeOrder order = m_order;
    const auto byOrder = [order](const TDbTreeNode* a, const TDbTreeNode* b) {
        return compareSortBytes(a->sortBytes(order), b->sortBytes(order)) < 0;
    };
    // Top level: the root, the nodes moved there (the last one moved first), then those left where
    // they were added, in record order.
    std::vector<TDbTreeNode*> top;
    if (m_rootNode)
        top.push_back(m_rootNode);
    top.insert(top.end(), m_buildTopMoved.rbegin(), m_buildTopMoved.rend());
    for (TDbTreeNode* node : created) {
        if (!node->m_buildMoved)
            top.push_back(node);
    }
    m_buildTopMoved.clear();
    std::stable_sort(top.begin(), top.end(), byOrder);

    // Children level by level from the top, so that each attach meets nodes without children yet.
    std::vector<TDbTreeNode*> level = top;
    std::vector<TDbTreeNode*> next;
    QList<QTreeWidgetItem*> items;
    while (!level.empty()) {
        next.clear();
        for (TDbTreeNode* parent : level) {
            std::vector<TDbTreeNode*>& children = parent->m_buildChildren;
            if (children.empty())
                continue;
            // Each was put first, so the last one put comes first.
            std::reverse(children.begin(), children.end());
            std::stable_sort(children.begin(), children.end(), byOrder);
            items.clear();
            items.reserve(qsizetype(children.size()));
            for (TDbTreeNode* child : children)
                items.append(child);
            parent->addChildren(items);
            next.insert(next.end(), children.begin(), children.end());
            std::vector<TDbTreeNode*>().swap(children);
        }
        level.swap(next);
    }
    items.clear();
    items.reserve(qsizetype(top.size()));
    for (TDbTreeNode* node : top)
        items.append(node);
    addTopLevelItems(items);
    for (TDbTreeNode* node : created) {
        node->m_buildParent = nullptr;
        node->m_buildMoved = false;
        if (!node->treeWidget() && !node->parent())
            addTopLevelItem(node); // cannot happen: a chain of build parents always ends at the top
    }
}

void TstDBTree::attachWhileBuilding(TDbTreeNode* node) {
    const auto buildParentOf = [](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        const TDbTreeNode* treeNode = TDbTreeNode::from(item);
        return treeNode ? treeNode->m_buildParent : nullptr;
    };
    QTreeWidgetItem* target = m_rootNode;
    if (!node->record().UpKey().isEmpty()) {
        target = findIndexed(foldLatinCase(gbkSortBytes(node->record().UpKey())));
        if (!target) {
            addOrphan(node);
            target = m_rootNode;
        }
    }
    if (target == node->m_buildParent)
        return;
    QString message;
    if (!checkParentChain(node->record().Key(), node->record().UpKey(), message, buildParentOf)) {
        reportCycle(message);
        addOrphan(node);
        target = m_rootNode;
    }
    node->m_buildParent = target;
    node->m_buildMoved = true;
    if (TDbTreeNode* targetNode = TDbTreeNode::from(target))
        targetNode->m_buildChildren.push_back(node);
    else
        m_buildTopMoved.push_back(node);
}

} // namespace nv
