#pragma once

#include "stDBTreeNode.h"

#include <QFlags>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace nv {

class ClientDataSet;
class DataSource;
class Field;

/// Names the dataset fields a TstDBTree reads.
class TDataInfo {
public:
    /// Field whose text identifies a record (the node key).
    QString KeyField;
    /// Field whose text is the key of the parent record; empty text: the record has no parent.
    QString UpKeyField;
    /// Comma-separated fields shown as the node caption; empty: the key field alone.
    QString DisplayFields;

    /// Field used for ordering when the sort type is tsSortByField.
    const QString& SortField() const { return m_sortField; }
    /// Stores the value only when it differs from the current one.
    void setSortField(const QString& field);
    /// Copies all four names.
    void assign(const TDataInfo& other);

private:
    QString m_sortField;
};

/// What siblings are ordered by.
enum class TTreeSortType { tsSortByField, tsSortByText, tsSortByKey };

/// Behaviour switches of a TstDBTree.
enum class TTreeOption {
    toAllowDrag = 1,        ///< drag and drop inside the tree changes a record's parent
    toStrongLink = 2,       ///< deleting or re-keying a node is carried into its children's records
    toAutoCheckValid = 4,   ///< cycles are reported in an error box; waiting orphans are checked
    toRootNode = 8,         ///< one node "全部" holds every record node without a usable parent
    toMutexExpand = 16,     ///< expanding a node collapses its siblings
    toTraceDataChange = 32, ///< scrolling the dataset selects the current record's node
    toTraceNodeChange = 64, ///< selecting a node moves the dataset to its record
};
Q_DECLARE_FLAGS(TTreeOptions, TTreeOption)

/// OnAddData: the tree and the Data slot of a node's record (the owner may fill or replace it).
using TAddDataEvent = std::function<void(class TstDBTree& sender, std::shared_ptr<void>* data)>;

/// A tree view over a flat dataset in which every record names its own key and its parent's key.
/// The records become a hierarchy of nodes when the dataset opens (or the data source is bound);
/// later posts and deletes reach the tree through the four hooks, which the owner calls from the
/// dataset's events. Selecting a node can move the dataset to its record and the other way round.
///
/// Captions cannot be edited in place, and the selection stays visible when the tree loses focus.
/// "The selected node" is the tree's current item.
class TstDBTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit TstDBTree(QWidget* parent = nullptr);
    ~TstDBTree() override;

    // ---- Properties --------------------------------------------------------------------------------
    /// Binds the tree; a source whose dataset is open builds the tree at once, none empties it.
    void setDataSource(DataSource* dataSource);
    DataSource* dataSource() const;
    TDataInfo& TreeDataInfo() { return m_dataInfo; }
    const TDataInfo& TreeDataInfo() const { return m_dataInfo; }
    void setTreeDataInfo(const TDataInfo& info) { m_dataInfo.assign(info); }
    /// toAllowDrag turns dragging on (turning the option off leaves dragging on).
    void setTreeOptions(TTreeOptions options);
    TTreeOptions treeOptions() const { return m_options; }
    /// A different sort type other than tsSortByField clears the sort field.
    void setTreeSortType(TTreeSortType type);
    TTreeSortType treeSortType() const { return m_sortType; }
    /// The image list (0 open folder, 1 closed folder, 2 leaf, 3 selected leaf). The tree starts with
    /// drawn images of its own; an empty list shows no images and skips GetImageIndex.
    void setImages(const QList<QIcon>& images);
    const QList<QIcon>& images() const { return m_images; }

    // ---- Hooks, called by the owner from the bound dataset's events ----------------------------------
    /// Before post, after the owner's own checks: notes the node being posted and its key.
    void DataBeforePost();
    /// After post, once the change is stored: refreshes or adds the posted record's node.
    void DataAfterPost();
    /// Before delete: notes the node being deleted.
    void DataBeforeDelete();
    /// After delete, once the delete is stored: removes the node (its children per toStrongLink).
    void DataAfterDelete();

    // ---- Nodes -------------------------------------------------------------------------------------
    /// The node whose key matches the current record's key, or null.
    QTreeWidgetItem* FindCurrentNode();
    /// The record node with `key` (compared without regard to the case of a–z), or null.
    QTreeWidgetItem* FindNode(const QString& key);
    /// Key of the node; empty for none, for an item without record and for the root node.
    QString GetNodeKey(QTreeWidgetItem* node) const;
    /// The "全部" node while toRootNode is in force, else null.
    QTreeWidgetItem* RootNode() const { return m_rootNode; }
    /// The node under the last mouse press when the press was on an item, else null.
    QTreeWidgetItem* ClickedNode() const;
    /// The record of one of the tree's nodes; null for none and for items the owner added.
    TDbTreeRec* nodeRecord(QTreeWidgetItem* node) const;
    /// The tree's node behind an item (image indexes, record); null for the owner's own items.
    TDbTreeNode* treeNode(QTreeWidgetItem* item) const { return TDbTreeNode::from(item); }
    /// Record nodes parked under the root because their parent was missing or made a cycle.
    QList<QTreeWidgetItem*> orphanList() const;
    /// The display fields parsed at the last build.
    const QStringList& fieldList() const { return m_fieldList; }
    /// Orders the children of every level by the sort type.
    void SortNodes();

    /// Sets the node's images from its state (children, expanded) when the image list has three
    /// images or more, then runs the owner's OnGetImageIndex. Nothing without an image list.
    virtual void GetImageIndex(QTreeWidgetItem* node);

    /// Drops the selected node on `target` (null: empty space) as a drop at that place does: while
    /// the dataset is being edited nothing happens and false is returned. Otherwise, with
    /// toAllowDrag, the selected record gets the target's key as parent key (empty for the root
    /// node and for empty space) unless the target is the node itself, its parent or below it.
    bool dropOn(QTreeWidgetItem* target);

    // ---- Events of the owner --------------------------------------------------------------------------
    /// A node was created or its record refreshed: the owner may fill the record's Data slot.
    TAddDataEvent OnAddData;
    /// May the selection move to `node`? Asked unless toTraceNodeChange decides (see there).
    std::function<bool(TstDBTree& sender, QTreeWidgetItem* node)> OnChanging;
    /// The selection moved; runs before the tree moves the dataset (toTraceNodeChange).
    std::function<void(TstDBTree& sender, QTreeWidgetItem* node)> OnChange;
    /// Runs last in GetImageIndex, so the owner can set other images (treeNode()).
    std::function<void(TstDBTree& sender, QTreeWidgetItem* node)> OnGetImageIndex;
    /// A node is being deleted (its record and Data are released afterwards).
    std::function<void(TstDBTree& sender, QTreeWidgetItem* node)> OnDeletion;
    /// Runs after the tree's own handling of a drop that was not ignored.
    std::function<void(TstDBTree& sender, QTreeWidgetItem* target)> OnDragDrop;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class TDBTreeDataLink;
    class SelectionGate;
    friend class TDbTreeNode;

    // Data link
    void ActiveChanged(bool active);
    void SyncSelection();
    ClientDataSet* openDataSet() const;
    bool linkActive() const;
    bool dataSetEditing() const;
    Field* findField(const QString& name) const;
    QString FieldText(const QString& fieldName) const;

    /// The fields a node's texts come from, looked up once per build or refresh.
    struct RecordFields {
        Field* key = nullptr;
        Field* upKey = nullptr;
        Field* sort = nullptr;
        std::vector<Field*> display;
    };
    RecordFields recordFields() const;
    static QString captionOf(const RecordFields& fields);

    // Building
    void BuildTree(bool active);
    void clearNodes();
    TDbTreeNode* newRootNode();
    TDbTreeNode* createCurrentNode(const RecordFields& fields);
    void buildHierarchy(const std::vector<TDbTreeNode*>& created);
    void attachWhileBuilding(TDbTreeNode* node);
    void placeUnbuilt(const std::vector<TDbTreeNode*>& created);

    // Node bookkeeping
    TDbTreeNode* AddCurrentNode();
    void setNodeKey(TDbTreeNode* node, const QString& key);
    void indexInsert(TDbTreeNode* node);
    void indexRemove(TDbTreeNode* node);
    void addOrphan(TDbTreeNode* node);
    void removeOrphanEntry(TDbTreeNode* node);
    void removeAllOrphanEntries(TDbTreeNode* node);
    void nodeDestroyed(TDbTreeNode* node);
    TDbTreeNode* findIndexed(const QByteArray& foldedKey) const;

    // Hierarchy logic
    using ParentOf = std::function<QTreeWidgetItem*(QTreeWidgetItem*)>;
    bool checkParentChain(const QString& key, const QString& upKey, QString& message,
                          const ParentOf& parentOf);
    bool CheckParent(const QString& key, const QString& upKey, QString& message);
    void AttachNode(TDbTreeNode* node);
    void AdoptOrphans(TDbTreeNode* node);
    void RefreshNode(TDbTreeNode* node);
    void RemoveNode(TDbTreeNode* node);
    void moveNode(QTreeWidgetItem* node, QTreeWidgetItem* target, bool asFirst);
    void reportCycle(const QString& message);
    TreeOrder currentOrder() const;

    // Dataset positioning
    bool IsCurrentNode(QTreeWidgetItem* node) const;
    void LocateNode(QTreeWidgetItem* node);

    // View
    void installSelectionGate();
    bool mayChangeSelection(QTreeWidgetItem* to);
    void onItemExpanded(const QModelIndex& index);
    QTreeWidgetItem* itemHitAt(const QPoint& pos) const;
    QIcon imagePair(int imageIndex, int selectedIndex) const;
    void beginUpdate();
    void endUpdate();
    void reportError(std::exception_ptr error);

    std::unique_ptr<TDBTreeDataLink> m_dataLink;
    QStringList m_fieldList;
    std::vector<TDbTreeNode*> m_nodeIndex; ///< record nodes sorted by their folded key bytes
    QList<TDbTreeNode*> m_orphanList;
    TDbTreeNode* m_editNode = nullptr;
    QString m_editKey;
    TTreeOptions m_options;
    TTreeSortType m_sortType = TTreeSortType::tsSortByKey;
    TDataInfo m_dataInfo;
    QPersistentModelIndex m_clickedIndex;
    TDbTreeNode* m_rootNode = nullptr;
    std::vector<TDbTreeNode*> m_buildTopMoved; ///< while building: record nodes moved to the top level

    QList<QIcon> m_images;
    mutable QHash<quint64, QIcon> m_imagePairs;
    TreeOrder m_order = TreeOrder::Key; ///< what TDbTreeNode::operator< compares
    int m_updateDepth = 0;
    int m_structureChange = 0; ///< the tree moves nodes itself: no selection events, no veto
    bool m_clearing = false;   ///< all nodes are going: no per-node bookkeeping
};

} // namespace nv

Q_DECLARE_OPERATORS_FOR_FLAGS(nv::TTreeOptions)
