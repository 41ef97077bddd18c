// The view side of the tree: who may change the selection and what a change does, expansion,
// mouse presses, drag and drop, images and update brackets.

#include "dataset/ClientDataSet.h"
#include "stDBTree.h"
#include "stDBTreeImages.h"

#include <QAbstractItemDelegate>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyleOptionViewItem>

namespace nv {

// ---- Selection -----------------------------------------------------------------------------------------

/// The tree's selection model: asks the tree before the current item moves or another item is
/// selected, and leaves everything unchanged when the tree refuses.
class TstDBTree::SelectionGate : public QItemSelectionModel {
public:
    explicit SelectionGate(TstDBTree& tree) : QItemSelectionModel(tree.model(), &tree), m_tree(tree) {}

    using QItemSelectionModel::select;

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
        if (index != currentIndex() && !m_tree.mayChangeSelection(m_tree.itemFromIndex(index))) {
            // A mouse press selects the row after making it current: that selection is refused too,
            // without asking again.
            m_refused = index;
            return;
        }
        m_refused = QPersistentModelIndex();
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
        if (!allowed(selection))
            return;
        QItemSelectionModel::select(selection, command);
    }

private:
    bool allowed(const QItemSelection& selection) {
        if (m_tree.m_structureChange > 0)
            return true;
        const QModelIndex current = currentIndex();
        for (const QItemSelectionRange& range : selection) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                const QModelIndex index = model()->index(row, 0, range.parent());
                if (current.isValid() && index == current.siblingAtColumn(0))
                    continue;
                if (m_refused.isValid() && index == QModelIndex(m_refused))
                    return false;
                return m_tree.mayChangeSelection(m_tree.itemFromIndex(index));
            }
        }
        return true;
    }

    TstDBTree& m_tree;
    QPersistentModelIndex m_refused;
};

void TstDBTree::installSelectionGate() {
    QItemSelectionModel* previous = selectionModel();
    setSelectionModel(new SelectionGate(*this));
    delete previous;
}

bool TstDBTree::mayChangeSelection(QTreeWidgetItem* to) {
    if (m_structureChange > 0)
        return true;
    // Tracing the dataset, the tree's own answer replaces the owner's: no move while editing.
    if (m_options.testFlag(TTreeOption::toTraceNodeChange) && linkActive())
        return !dataSetEditing();
    return OnChanging ? OnChanging(*this, to) : true;
}

void TstDBTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeWidget::currentChanged(current, previous);
    QTreeWidgetItem* node = itemFromIndex(current);
    // The tree widget announces changes only for the selection model it made itself; with the gate
    // in its place the tree announces them (a new current item before the dataset moves).
    emit currentItemChanged(node, itemFromIndex(previous));
    if (m_structureChange > 0)
        return;
    if (OnChange)
        OnChange(*this, node);
    if (m_options.testFlag(TTreeOption::toTraceNodeChange) && linkActive() && node) {
        try {
            LocateNode(node);
        } catch (...) {
            reportError(std::current_exception());
        }
    }
}

void TstDBTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeWidget::selectionChanged(selected, deselected);
    emit itemSelectionChanged();
}

// ---- Expansion and mouse -------------------------------------------------------------------------------

void TstDBTree::onItemExpanded(const QModelIndex& index) {
    if (m_structureChange > 0 || !m_options.testFlag(TTreeOption::toMutexExpand))
        return;
    QTreeWidgetItem* item = itemFromIndex(index);
    QTreeWidgetItem* parent = item ? item->parent() : nullptr;
    if (!parent)
        return; // top-level nodes never collapse each other
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* sibling = parent->child(i);
        if (sibling != item && sibling->isExpanded())
            sibling->setExpanded(false);
    }
}

void TstDBTree::mousePressEvent(QMouseEvent* event) {
    QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem* hit = itemHitAt(event->position().toPoint());
    m_clickedIndex = hit ? QPersistentModelIndex(indexFromItem(hit)) : QPersistentModelIndex();
}

QTreeWidgetItem* TstDBTree::ClickedNode() const {
    return m_clickedIndex.isValid() ? itemFromIndex(m_clickedIndex) : nullptr;
}

QTreeWidgetItem* TstDBTree::itemHitAt(const QPoint& pos) const {
    // On an item means on its image or caption: not on the indentation, not right of the caption.
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return nullptr;
    const QRect rect = visualRect(index);
    if (pos.x() < rect.left() || pos.y() < rect.top() || pos.y() > rect.bottom())
        return nullptr;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = rect;
    const QSize hint = itemDelegateForIndex(index)->sizeHint(option, index);
    if (pos.x() >= rect.left() + hint.width())
        return nullptr;
    return itemFromIndex(index);
}

// ---- Drag and drop ---------------------------------------------------------------------------------------

void TstDBTree::setTreeOptions(TTreeOptions options) {
    m_options = options;
    if (options.testFlag(TTreeOption::toAllowDrag)) {
        setDragDropMode(QAbstractItemView::DragDrop);
        setDragEnabled(true);
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDropIndicatorShown(true);
    }
}

namespace {

/// With dragging allowed, a drag is accepted exactly when it comes from the tree itself.
void acceptOwnDrag(const TstDBTree& tree, QDropEvent* event) {
    if (!tree.treeOptions().testFlag(TTreeOption::toAllowDrag))
        return;
    if (event->source() == &tree)
        event->accept();
    else
        event->ignore();
}

} // namespace

void TstDBTree::dragEnterEvent(QDragEnterEvent* event) {
    QTreeWidget::dragEnterEvent(event);
    acceptOwnDrag(*this, event);
}

void TstDBTree::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidget::dragMoveEvent(event);
    acceptOwnDrag(*this, event);
}

void TstDBTree::dropEvent(QDropEvent* event) {
    setState(QAbstractItemView::NoState);
    viewport()->update();
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    bool handled = true;
    try {
        handled = dropOn(target);
    } catch (...) {
        reportError(std::current_exception());
    }
    if (!handled) {
        event->ignore();
        return;
    }
    if (OnDragDrop)
        OnDragDrop(*this, target);
    // The tree moved no rows itself; a move action would have the dragging view remove them.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

bool TstDBTree::dropOn(QTreeWidgetItem* target) {
    if (dataSetEditing())
        return false;
    if (!m_options.testFlag(TTreeOption::toAllowDrag))
        return true;
    QTreeWidgetItem* selected = currentItem();
    if (!selected || target == selected || target == selected->parent())
        return true;
    for (QTreeWidgetItem* up = target; up; up = up->parent()) {
        if (up == selected)
            return true; // below the dragged node
    }
    ClientDataSet* dataSet = openDataSet();
    if (!dataSet || !linkActive())
        return true;
    const QString parentKey = GetNodeKey(target);
    LocateNode(selected);
    // Only the dragged node's own record changes, never whichever record is current.
    if (!IsCurrentNode(selected))
        return true;
    dataSet->edit();
    try {
        dataSet->fieldByName(m_dataInfo.UpKeyField).setText(parentKey);
        dataSet->post();
    } catch (const std::exception&) {
        // A refused drop leaves the record as it was, without a message.
        if (dataSet->state() == DataSetState::Edit || dataSet->state() == DataSetState::Insert)
            dataSet->cancel();
    }
    return true;
}

// ---- Images ----------------------------------------------------------------------------------------------

void TstDBTree::setImages(const QList<QIcon>& images) {
    m_images = images;
    m_imagePairs.clear();
    viewport()->update();
}

QIcon TstDBTree::imagePair(int imageIndex, int selectedIndex) const {
    const auto valid = [this](int index) { return index >= 0 && index < m_images.size(); };
    const quint64 key = (quint64(quint32(imageIndex)) << 32) | quint32(selectedIndex);
    auto it = m_imagePairs.constFind(key);
    if (it != m_imagePairs.constEnd())
        return *it;
    const QIcon icon = pairedIcon(valid(imageIndex) ? m_images[imageIndex] : QIcon(),
                                  valid(selectedIndex) ? m_images[selectedIndex] : QIcon());
    m_imagePairs.insert(key, icon);
    return icon;
}

void TstDBTree::GetImageIndex(QTreeWidgetItem* node) {
    if (m_images.isEmpty())
        return;
    if (m_images.size() >= 3) {
        if (!node)
            return;
        if (TDbTreeNode* treeNode = TDbTreeNode::from(node)) {
            treeNode->setSelectedIndex(0);
            if (node->childCount() > 0) {
                treeNode->setImageIndex(1);
            } else {
                treeNode->setImageIndex(2);
                treeNode->setSelectedIndex(3);
            }
            if (node->isExpanded())
                treeNode->setImageIndex(0);
        }
    }
    if (OnGetImageIndex)
        OnGetImageIndex(*this, node);
}

// ---- Update brackets -------------------------------------------------------------------------------------

void TstDBTree::beginUpdate() {
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TstDBTree::endUpdate() {
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        setUpdatesEnabled(true);
}

} // namespace nv
