// The data side of the tree: the link to the data source, the key index and orphan list, parent
// links and their checks, the four hooks that carry later posts and deletes into the tree, and
// moving the dataset to a node's record. Building is in stDBTreeBuild.cpp; what the view does with
// mouse, keyboard and drops is in stDBTreeView.cpp.

#include "stDBTree.h"

#include "MessageBox.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "stDBTreeFields.h"
#include "stDBTreeImages.h"
#include "wire/WireError.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <algorithm>

namespace nv {

namespace {

/// Joins the keys of a parent chain ("%s --> %s").
const QString kChainArrow = QStringLiteral(" --> ");

} // namespace

// ---- TDataInfo -----------------------------------------------------------------------------------------

void TDataInfo::setSortField(const QString& field) {
    if (field != m_sortField)
        m_sortField = field;
}

void TDataInfo::assign(const TDataInfo& other) {
    KeyField = other.KeyField;
    UpKeyField = other.UpKeyField;
    DisplayFields = other.DisplayFields;
    m_sortField = other.m_sortField;
}

// ---- Data link -----------------------------------------------------------------------------------------

/// Follows the data source for the tree: the tree is built when the source starts showing an open
/// dataset and emptied when it stops (closed, switched off, unbound, another dataset); a move of the
/// current record selects its node. Refreshes and re-sorts of an open dataset change nothing.
class TstDBTree::TDBTreeDataLink : public QObject {
public:
    explicit TDBTreeDataLink(TstDBTree& tree) : m_tree(tree) {}

    // Setting the same source again does nothing. Otherwise every connection to the old source is
    // dropped before the new one's four signals are connected, so only one source ever reaches the
    // link. updateState then runs at once, so the tree matches the new source without waiting for
    // a signal from it.
    void setDataSource(DataSource* source) {
        if (m_source == source)
            return;
        if (m_source)
            disconnect(m_source, nullptr, this, nullptr);
        m_source = source;
        if (m_source) {
            connect(m_source, &DataSource::stateChanged, this, &TDBTreeDataLink::updateState);
            connect(m_source, &DataSource::rowsChanged, this, &TDBTreeDataLink::updateState);
            connect(m_source, &DataSource::recordMoved, this, &TDBTreeDataLink::DataSetScrolled);
            // On destruction m_source is a QPointer and already reads null, so updateState sees no
            // source and reports the link inactive.
            connect(m_source, &QObject::destroyed, this, &TDBTreeDataLink::updateState);
        }
        updateState();
    }

    DataSource* dataSource() const { return m_source; }
    ClientDataSet* dataSet() const { return m_source ? m_source->dataSet() : nullptr; }
    bool active() const { return m_active; }

private:
    // A dataset counts as shown only while the source is enabled and its dataset is active. The
    // tree hears about a change only when the activity flag or the shown dataset's address differs
    // from the last call, so rowsChanged from a refresh of the same open dataset is ignored here.
    void updateState() {
        ClientDataSet* shown = nullptr;
        if (m_source && m_source->isEnabled() && m_source->dataSet() && m_source->dataSet()->active())
            shown = m_source->dataSet();
        const bool active = shown != nullptr;
        // Another open dataset in place of the first counts as a close and an open.
        if (active == m_active && shown == m_shown)
            return;
        m_active = active;
        m_shown = shown;
        ActiveChanged();
    }

    void ActiveChanged() { m_tree.ActiveChanged(m_active); }

    // Record moves reach the tree only while a dataset is shown; moves on a disabled source or a
    // closed dataset are dropped.
    void DataSetScrolled() {
        if (m_active)
            m_tree.SyncSelection();
    }

    TstDBTree& m_tree;
    QPointer<DataSource> m_source;
    bool m_active = false;
    // Only compared by address, never dereferenced, so a dataset destroyed meanwhile still
    // compares as different from a new one.
    ClientDataSet* m_shown = nullptr;
};

// ---- Construction and properties ------------------------------------------------------------------------

TstDBTree::TstDBTree(QWidget* parent)
    : QTreeWidget(parent), m_dataLink(std::make_unique<TDBTreeDataLink>(*this)),
      m_images(defaultTreeImages()) {
    // Qt's own sorting stays off because order is set by SortNodes through the model with m_order.
    // In-place editing is off and a single node can be selected.
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // The selection stays as visible as with the focus when the tree loses it.
    QPalette colors = palette();
    colors.setColor(QPalette::Inactive, QPalette::Highlight,
                    colors.color(QPalette::Active, QPalette::Highlight));
    colors.setColor(QPalette::Inactive, QPalette::HighlightedText,
                    colors.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colors);
    installSelectionGate();
    connect(this, &QTreeView::expanded, this, &TstDBTree::onItemExpanded);
}

// The callbacks are cleared before clearNodes, because each node deletion calls nodeDestroyed,
// which would otherwise call OnDeletion. The data link goes first, so no source signal reaches a
// tree that is being destroyed.
TstDBTree::~TstDBTree() {
    // The owner may be half destroyed already: its events are not called any more.
    OnAddData = nullptr;
    OnChanging = nullptr;
    OnChange = nullptr;
    OnGetImageIndex = nullptr;
    OnDeletion = nullptr;
    OnDragDrop = nullptr;
    m_dataLink.reset();
    // The nodes report to this tree while they are deleted, so they go before it.
    clearNodes();
}

void TstDBTree::setDataSource(DataSource* dataSource) {
    m_dataLink->setDataSource(dataSource);
}

DataSource* TstDBTree::dataSource() const {
    return m_dataLink->dataSource();
}

// Leaving sort-by-field clears the sort field, so returning to it needs the field set again. The
// nodes are not re-sorted here; that waits for the next SortNodes.
void TstDBTree::setTreeSortType(TTreeSortType type) {
    if (type == m_sortType)
        return;
    m_sortType = type;
    if (type != TTreeSortType::tsSortByField)
        m_dataInfo.setSortField(QString());
}

// The copy keeps duplicates: a node listed twice as an orphan appears twice.
QList<QTreeWidgetItem*> TstDBTree::orphanList() const {
    QList<QTreeWidgetItem*> list;
    list.reserve(m_orphanList.size());
    for (TDbTreeNode* node : m_orphanList)
        list.append(node);
    return list;
}

// Items that are not TDbTreeNode give null.
TDbTreeRec* TstDBTree::nodeRecord(QTreeWidgetItem* node) const {
    TDbTreeNode* treeNode = TDbTreeNode::from(node);
    return treeNode ? &treeNode->record() : nullptr;
}

// The root node, null and any item without a record all give an empty key.
QString TstDBTree::GetNodeKey(QTreeWidgetItem* node) const {
    if (!node || node == m_rootNode)
        return QString();
    const TDbTreeRec* rec = nodeRecord(node);
    return rec ? rec->Key() : QString();
}

// ---- Dataset access -------------------------------------------------------------------------------------

ClientDataSet* TstDBTree::openDataSet() const {
    // The result does not depend on whether the link is active: a disabled source with an open
    // dataset still yields that dataset.
    ClientDataSet* dataSet = m_dataLink->dataSet();
    return dataSet && dataSet->active() ? dataSet : nullptr;
}

bool TstDBTree::linkActive() const {
    return m_dataLink->active();
}

bool TstDBTree::dataSetEditing() const {
    const ClientDataSet* dataSet = openDataSet();
    return dataSet && (dataSet->state() == DataSetState::Edit || dataSet->state() == DataSetState::Insert);
}

// An empty name or a closed dataset gives null without a lookup, so unset field names in
// m_dataInfo simply resolve to no field.
Field* TstDBTree::findField(const QString& name) const {
    ClientDataSet* dataSet = openDataSet();
    return dataSet && !name.isEmpty() ? dataSet->findField(name) : nullptr;
}

QString TstDBTree::FieldText(const QString& fieldName) const {
    return fieldText(findField(fieldName));
}

// Each configured name is resolved once per call. A display name that doesn't exist keeps its slot
// as null, so display stays in the order of m_fieldList.
TstDBTree::RecordFields TstDBTree::recordFields() const {
    RecordFields fields;
    fields.key = findField(m_dataInfo.KeyField);
    fields.upKey = findField(m_dataInfo.UpKeyField);
    fields.sort = findField(m_dataInfo.SortField());
    fields.display.reserve(size_t(m_fieldList.size()));
    for (const QString& name : m_fieldList)
        fields.display.push_back(findField(name));
    return fields;
}

// Display texts are joined by single spaces. For example, texts "A1" and "Pump" give "A1 Pump". A
// null field still takes its slot, so its separator remains.
QString TstDBTree::captionOf(const RecordFields& fields) {
    QString caption;
    for (size_t i = 0; i < fields.display.size(); ++i) {
        if (i > 0)
            caption += u' ';
        caption += fieldText(fields.display[i]);
    }
    return caption;
}

// The two specific types are caught before std::exception, so their message() is shown and not
// what(). Exceptions of other types are not caught here.
void TstDBTree::reportError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const DataSetError& e) {
        showStandardError(this, e.message());
    } catch (const wire::RemoteError& e) {
        showStandardError(this, e.message());
    } catch (const std::exception& e) {
        showStandardError(this, QString::fromUtf8(e.what()));
    }
}

// ---- Key index and orphan list ---------------------------------------------------------------------------

TDbTreeNode* TstDBTree::findIndexed(const QByteArray& foldedKey) const {
    // Binary search as the index has always been searched: with equal keys, the one met first.
    qsizetype low = 0;
    // m_nodeIndex stays sorted by folded key through indexInsert and indexRemove. An empty index
    // gives high = -1, so the loop never runs and the result is null.
    qsizetype high = qsizetype(m_nodeIndex.size()) - 1;
    while (low <= high) {
        const qsizetype middle = (low + high) / 2;
        TDbTreeNode* node = m_nodeIndex[size_t(middle)];
        const int c = compareSortBytes(node->foldedKey(), foldedKey);
        if (c == 0)
            return node;
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

QTreeWidgetItem* TstDBTree::FindNode(const QString& key) {
    // The key goes through gbkSortBytes and then foldLatinCase before the search, so it must be
    // transformed the same way as the nodes' stored folded keys.
    return findIndexed(foldLatinCase(gbkSortBytes(key)));
}

QTreeWidgetItem* TstDBTree::FindCurrentNode() {
    return FindNode(FieldText(m_dataInfo.KeyField));
}

void TstDBTree::indexInsert(TDbTreeNode* node) {
    // upper_bound puts a new node after every node with an equal folded key, so equal keys keep
    // the order in which they were added. The flag tells setNodeKey and nodeDestroyed that the
    // node must be taken out again.
    const auto at = std::upper_bound(m_nodeIndex.begin(), m_nodeIndex.end(), node,
                                     [](const TDbTreeNode* a, const TDbTreeNode* b) {
                                         return compareSortBytes(a->foldedKey(), b->foldedKey()) < 0;
                                     });
    m_nodeIndex.insert(at, node);
    node->m_indexed = true;
}

void TstDBTree::indexRemove(TDbTreeNode* node) {
    // lower_bound finds the start of the run of equal keys. The loop then walks that run to find
    // this exact pointer, because several nodes can share a key. This needs the node's key to be
    // unchanged since it was inserted. If the node is not found, nothing is erased, but the flag
    // is still cleared.
    auto it = std::lower_bound(m_nodeIndex.begin(), m_nodeIndex.end(), node,
                               [](const TDbTreeNode* a, const TDbTreeNode* b) {
                                   return compareSortBytes(a->foldedKey(), b->foldedKey()) < 0;
                               });
    while (it != m_nodeIndex.end() && *it != node &&
           compareSortBytes((*it)->foldedKey(), node->foldedKey()) == 0)
        ++it;
    if (it != m_nodeIndex.end() && *it == node)
        m_nodeIndex.erase(it);
    node->m_indexed = false;
}

// The node leaves the index under its old key and comes back under the new one, so the sorted
// order holds. A node that was not indexed stays out.
void TstDBTree::setNodeKey(TDbTreeNode* node, const QString& key) {
    const bool indexed = node->m_indexed;
    if (indexed)
        indexRemove(node);
    node->setKey(key);
    if (indexed)
        indexInsert(node);
}

void TstDBTree::addOrphan(TDbTreeNode* node) {
    // Entries are not deduplicated. AttachNode, for one, can add a node twice: once when its
    // parent is missing and again when the cycle check fails. The counter keeps track of how many
    // entries a node has.
    m_orphanList.append(node);
    ++node->m_orphanEntries;
}

// Only one entry goes, and the count drops by one.
void TstDBTree::removeOrphanEntry(TDbTreeNode* node) {
    const qsizetype at = m_orphanList.indexOf(node);
    if (at < 0)
        return;
    m_orphanList.removeAt(at);
    --node->m_orphanEntries;
}

void TstDBTree::removeAllOrphanEntries(TDbTreeNode* node) {
    m_orphanList.removeAll(node);
    node->m_orphanEntries = 0;
}

// While m_clearing is set, only the owner's callback and the edit and root pointers are handled;
// the index and orphan list are left as they are.
void TstDBTree::nodeDestroyed(TDbTreeNode* node) {
    if (OnDeletion) {
        try {
            OnDeletion(*this, node);
        } catch (...) {
            // Nothing may escape a deletion; the node goes in any case.
        }
    }
    if (m_editNode == node)
        m_editNode = nullptr;
    if (m_rootNode == node)
        m_rootNode = nullptr;
    if (m_clearing)
        return;
    if (node->m_indexed)
        indexRemove(node);
    if (node->m_orphanEntries > 0)
        removeAllOrphanEntries(node);
}

// ---- Parent links
// ------------------------------------------------------------------------------------------

// Walks up from the node with `upKey` until it meets a node with `key` (a cycle) or runs off the top.
// Waiting orphans on the way are links that are not in the tree yet: their parent key joins the
// chain, and one that points at `key` closes a cycle as well. `message` collects the chain.
bool TstDBTree::checkParentChain(const QString& key, const QString& upKey, QString& message,
                                 const ParentOf& parentOf) {
    // The message starts as the up key and grows leftwards as the walk goes up. With key C, up key
    // B, B under A and A under C, it becomes "C --> A --> B". The walk stops at C with an item
    // left, so the chain is invalid and " --> C" is added. When the key equals its own up key, the
    // message is "X --> X". An up key with no node in the index counts as valid.
    message = upKey;
    bool valid = false;
    if (key != upKey) {
        const auto keyOf = [](QTreeWidgetItem* item) {
            const TDbTreeNode* node = TDbTreeNode::from(item);
            return node ? node->record().Key() : QString();
        };
        QTreeWidgetItem* item = findIndexed(foldLatinCase(gbkSortBytes(upKey)));
        bool orphanPointsAtKey = false;
        // Each waiting orphan on the path adds its own parent key in front. The flag holds the
        // result of the last orphan met.
        while (item && keyOf(item) != key) {
            const TDbTreeNode* node = TDbTreeNode::from(item);
            if (node && node->m_orphanEntries > 0) {
                message = node->record().UpKey() + kChainArrow + message;
                orphanPointsAtKey = node->record().UpKey() == key;
            }
            item = parentOf(item);
            if (item)
                message = keyOf(item) + kChainArrow + message;
        }
        valid = !item && !orphanPointsAtKey;
    }
    if (!valid)
        message += kChainArrow + key;
    return valid;
}

// This version walks the widget's real parents; checkParentChain takes the parent relation as an
// argument.
bool TstDBTree::CheckParent(const QString& key, const QString& upKey, QString& message) {
    return checkParentChain(key, upKey, message, [](QTreeWidgetItem* item) { return item->parent(); });
}

// Cycles pass silently unless toAutoCheckValid is set.
void TstDBTree::reportCycle(const QString& message) {
    if (m_options.testFlag(TTreeOption::toAutoCheckValid))
        showError(this, message);
}

// An empty up key puts the node under m_rootNode (top level when that is null). A parent missing
// from the index parks the node there as an orphan until AdoptOrphans. A node already under its
// target returns before the cycle check. The node goes in as the first child.
void TstDBTree::AttachNode(TDbTreeNode* node) {
    if (!node)
        return;
    QTreeWidgetItem* target = m_rootNode;
    if (!node->record().UpKey().isEmpty()) {
        target = FindNode(node->record().UpKey());
        if (!target) {
            addOrphan(node);
            target = m_rootNode;
        }
    }
    if (target == node->parent())
        return;
    QString message;
    if (!CheckParent(node->record().Key(), node->record().UpKey(), message)) {
        reportCycle(message);
        addOrphan(node);
        target = m_rootNode;
    }
    moveNode(node, target, true);
}

// The list is walked backwards, so removeAt(i) never shifts an entry not yet visited. Matches are
// moved in as last children. Each match drops one entry, and the node's counter follows.
void TstDBTree::AdoptOrphans(TDbTreeNode* node) {
    if (!node)
        return;
    for (qsizetype i = m_orphanList.size() - 1; i >= 0; --i) {
        // The modal error box or moveNode can run code that shortens the list, so an index past
        // its end is skipped.
        if (i >= m_orphanList.size())
            continue;
        TDbTreeNode* orphan = m_orphanList[i];
        if (orphan->record().UpKey() != node->record().Key())
            continue;
        if (m_options.testFlag(TTreeOption::toAutoCheckValid)) {
            QString message;
            if (!CheckParent(orphan->record().Key(), node->record().Key(), message)) {
                showError(this, message);
                continue;
            }
        }
        moveNode(orphan, node, false);
        m_orphanList.removeAt(i);
        --orphan->m_orphanEntries;
    }
}

// A target inside the node's own branch is refused, since the branch would be taken out into
// itself. The guard lowers m_structureChange even if an exception leaves the method.
void TstDBTree::moveNode(QTreeWidgetItem* node, QTreeWidgetItem* target, bool asFirst) {
    if (!node || target == node)
        return;
    // A node never goes below itself.
    for (QTreeWidgetItem* up = target; up; up = up->parent()) {
        if (up == node)
            return;
    }
    ++m_structureChange;
    const auto done = qScopeGuard([this] { --m_structureChange; });
    // Moving is taking out and putting in again: neither the owner nor the tree's own selection
    // handling sees the steps, and the current item and the expanded nodes of the branch come back.
    const QSignalBlocker quiet(this);
    QTreeWidgetItem* current = currentItem();
    bool currentInside = false;
    for (QTreeWidgetItem* up = current; up; up = up->parent()) {
        if (up == node) {
            currentInside = true;
            break;
        }
    }
    // The expanded items of the whole branch, the node included, are collected with an explicit
    // stack before the branch is taken out.
    std::vector<QTreeWidgetItem*> expanded;
    std::vector<QTreeWidgetItem*> pending{node};
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        if (item->isExpanded())
            expanded.push_back(item);
        for (int i = 0; i < item->childCount(); ++i)
            pending.push_back(item->child(i));
    }

    // A node with no parent that belongs to no tree or to another tree is inserted without being
    // taken out first.
    if (QTreeWidgetItem* parent = node->parent())
        parent->takeChild(parent->indexOfChild(node));
    else if (node->treeWidget() == this)
        takeTopLevelItem(indexOfTopLevelItem(node));
    if (target) {
        if (asFirst)
            target->insertChild(0, node);
        else
            target->addChild(node);
    } else if (asFirst) {
        insertTopLevelItem(0, node);
    } else {
        addTopLevelItem(node);
    }
    for (QTreeWidgetItem* item : expanded)
        item->setExpanded(true);
    if (currentInside)
        setCurrentItem(current);
}

// Sort-by-field applies only while the sort field exists in the open dataset; otherwise the order
// falls back to keys.
TreeOrder TstDBTree::currentOrder() const {
    if (m_sortType == TTreeSortType::tsSortByField && findField(m_dataInfo.SortField()))
        return TreeOrder::SortKey;
    if (m_sortType == TTreeSortType::tsSortByText)
        return TreeOrder::Caption;
    return TreeOrder::Key;
}

void TstDBTree::SortNodes() {
    // m_order is set before the model sorts, so this sort already uses the order chosen now.
    m_order = currentOrder();
    ++m_structureChange;
    const auto done = qScopeGuard([this] { --m_structureChange; });
    model()->sort(0, Qt::AscendingOrder);
}

// ---- Hooks
// ---------------------------------------------------------------------------------------------------

TDbTreeNode* TstDBTree::AddCurrentNode() {
    // The new node is added at top level and indexed but not linked to a parent; DataAfterPost
    // then calls AttachNode and AdoptOrphans.
    TDbTreeNode* node = createCurrentNode(recordFields());
    if (!node)
        return nullptr;
    addTopLevelItem(node);
    indexInsert(node);
    return node;
}

// Insert clears m_editNode, since the post will create a new node. Edit takes the selected node if
// it shows the current record, else the node found by key, else the selection. Other states keep
// the last m_editNode. m_editKey saves the key text as it is before the post.
void TstDBTree::DataBeforePost() {
    const ClientDataSet* dataSet = openDataSet();
    const DataSetState state = dataSet ? dataSet->state() : DataSetState::Inactive;
    if (state == DataSetState::Insert) {
        m_editNode = nullptr;
    } else if (state == DataSetState::Edit) {
        QTreeWidgetItem* selected = currentItem();
        if (IsCurrentNode(selected)) {
            m_editNode = TDbTreeNode::from(selected);
        } else {
            QTreeWidgetItem* found = FindCurrentNode();
            m_editNode = TDbTreeNode::from(found ? found : selected);
        }
    }
    m_editKey = FieldText(m_dataInfo.KeyField);
}

void TstDBTree::DataAfterPost() {
    // The tree changes only when the key text after the post equals the text saved before it.
    // beginUpdate and endUpdate stay paired through the guard.
    if (FieldText(m_dataInfo.KeyField) == m_editKey) {
        beginUpdate();
        const auto updated = qScopeGuard([this] { endUpdate(); });
        if (m_editNode) {
            RefreshNode(m_editNode);
        } else {
            m_editNode = AddCurrentNode();
            AttachNode(m_editNode);
            AdoptOrphans(m_editNode);
        }
        SortNodes();
    }
    // With toTraceDataChange the selection follows the posted node; a null node leaves no current
    // item.
    if (m_options.testFlag(TTreeOption::toTraceDataChange))
        setCurrentItem(m_editNode);
}

void TstDBTree::DataBeforeDelete() {
    QTreeWidgetItem* selected = currentItem();
    // Falls back to the lookup by key; when neither finds a node, m_editNode is null.
    m_editNode = TDbTreeNode::from(IsCurrentNode(selected) ? selected : FindCurrentNode());
}

// RemoveNode returns at once for null, and the nodes are re-sorted even then.
void TstDBTree::DataAfterDelete() {
    beginUpdate();
    const auto updated = qScopeGuard([this] { endUpdate(); });
    RemoveNode(m_editNode);
    SortNodes();
}

// Key, up key and sort text are read from the dataset's current record, so the node must show that
// record. OnAddData lets the owner refill the node's Data before the caption is rebuilt.
void TstDBTree::RefreshNode(TDbTreeNode* node) {
    const RecordFields fields = recordFields();
    const QString key = fieldText(fields.key);
    const QString upKey = fieldText(fields.upKey);
    const QString sortKey = sortText(fields.sort);
    if (sortKey != node->record().SortKey())
        node->setSortKey(sortKey);
    if (OnAddData)
        OnAddData(*this, &node->record().Data);
    node->setText(0, captionOf(fields));

    // AttachNode runs before one orphan entry is removed. A node orphaned once whose new parent
    // exists ends with 0 entries. If the new parent is missing too, it goes to 2 and back to 1.
    if (upKey != node->record().UpKey()) {
        node->setUpKey(upKey);
        AttachNode(node);
        removeOrphanEntry(node);
    }

    // Edits and posts below run the dataset hooks, which can delete this very node. The weak token
    // expires with the node, so each step checks it first.
    const std::weak_ptr<void> alive = node->lifeToken();
    // With toStrongLink each child's record is rewritten and posted. Otherwise the children become
    // orphans under the root, waiting for a node whose key is their old up key.
    if (key != node->record().Key()) {
        setNodeKey(node, key);
        if (m_options.testFlag(TTreeOption::toStrongLink)) {
            if (node->childCount() > 0) {
                // Each child's record gets the new parent key; its post comes back through the hooks.
                for (int i = node->childCount() - 1; i >= 0; --i) {
                    if (alive.expired())
                        return;
                    // Posts run the hooks, which can take children away, so an index past the end
                    // is skipped.
                    if (i >= node->childCount())
                        continue;
                    QTreeWidgetItem* child = node->child(i);
                    // If the child can't be located, it is not the current record and the check
                    // below skips it.
                    LocateNode(child);
                    ClientDataSet* dataSet = openDataSet();
                    // Only the child's own record is changed, never whichever record is current.
                    if (!dataSet || !IsCurrentNode(child))
                        continue;
                    dataSet->edit();
                    dataSet->fieldByName(m_dataInfo.UpKeyField).setText(key);
                    dataSet->post();
                }
                if (alive.expired())
                    return;
                // The dataset is moved back to the node's own record after the children.
                LocateNode(node);
            }
        } else {
            for (int i = node->childCount() - 1; i >= 0; --i) {
                QTreeWidgetItem* child = node->child(i);
                if (TDbTreeNode* childNode = TDbTreeNode::from(child))
                    addOrphan(childNode);
                moveNode(child, m_rootNode, false);
            }
        }
    }
    // Orphans whose up key is the new key are adopted now.
    if (!alive.expired())
        AdoptOrphans(node);
}

// Children are handled last first. With toStrongLink each child's record is deleted and the delete
// hook removes its node. Otherwise the children become orphans under the root. Deleting the node
// then calls nodeDestroyed.
void TstDBTree::RemoveNode(TDbTreeNode* node) {
    if (!node)
        return;
    const std::weak_ptr<void> alive = node->lifeToken();
    for (int i = node->childCount() - 1; i >= 0; --i) {
        if (alive.expired())
            return;
        // Deletes through the hooks can remove several children at once.
        if (i >= node->childCount())
            continue;
        QTreeWidgetItem* child = node->child(i);
        if (m_options.testFlag(TTreeOption::toStrongLink)) {
            // The child's record is deleted; its delete comes back through the hooks.
            LocateNode(child);
            ClientDataSet* dataSet = openDataSet();
            if (dataSet && IsCurrentNode(child))
                dataSet->deleteRecord();
        } else {
            if (TDbTreeNode* childNode = TDbTreeNode::from(child))
                addOrphan(childNode);
            moveNode(child, m_rootNode, false);
        }
    }
    if (alive.expired())
        return;
    // Leaving the index and the orphan list is part of the node's deletion.
    delete node;
}

// ---- Dataset positioning
// -----------------------------------------------------------------------------------

bool TstDBTree::IsCurrentNode(QTreeWidgetItem* node) const {
    // The comparison is exact, unlike the case-folded lookup in FindNode. Null or non-node items
    // give false.
    const TDbTreeRec* rec = nodeRecord(node);
    return rec && rec->Key() == FieldText(m_dataInfo.KeyField);
}

// Nothing happens without an open dataset, with an inactive link, or when the node is already
// current. A pending edit or insert is posted first, which runs the post hooks and can change the
// tree.
void TstDBTree::LocateNode(QTreeWidgetItem* node) {
    ClientDataSet* dataSet = openDataSet();
    if (!dataSet || !linkActive() || IsCurrentNode(node))
        return;
    if (dataSet->state() == DataSetState::Edit || dataSet->state() == DataSetState::Insert)
        dataSet->post();
    const TDbTreeRec* rec = nodeRecord(node);
    Field* keyField = findField(m_dataInfo.KeyField);
    // After the post, the record or the key field may be gone, or the dataset may already stand on
    // the node's key.
    if (!rec || !keyField || rec->Key() == fieldText(keyField))
        return;
    dataSet->locate(keyField->fieldName(), {keyValue(*keyField, rec->Key())});
}

// The selection follows record moves only with toTraceDataChange. It is not touched while a record
// is being edited, when the post hooks set it, nor when the dataset has no records. A key with no
// node leaves no current item.
void TstDBTree::SyncSelection() {
    if (!m_options.testFlag(TTreeOption::toTraceDataChange))
        return;
    const ClientDataSet* dataSet = openDataSet();
    if (!dataSet || dataSetEditing() || dataSet->recordCount() <= 0)
        return;
    setCurrentItem(FindCurrentNode());
}

} // namespace nv
