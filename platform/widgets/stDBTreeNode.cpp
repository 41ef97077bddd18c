/*
 * Turns texts into byte strings that order siblings by ordinal comparison, and lets each tree node
 * cache those bytes for its owner's current order. The key's bytes and their case-folded form are
 * computed as soon as the key is set. The sort key's and the caption's bytes are computed only
 * when first compared after a change, using a dirty flag. Drawing a node's caption image asks the
 * owning tree to recompute the image indexes and then returns the tree's paired icon for them.
 */
#include "stDBTreeNode.h"

#include "core/GbkText.h"
#include "stDBTree.h"

#include <algorithm>
#include <cstring>

namespace nv {

QByteArray gbkSortBytes(const QString& text) {
    return gbkBytes(text);
}

// Finds the first byte in 'a'..'z'; if there is none, the input is returned as is without a copy.
// Bytes outside that range, including every byte of a multi-byte character, stay unchanged, so
// "abç" folds only its first two letters.
QByteArray foldLatinCase(const QByteArray& bytes) {
    qsizetype first = 0;
    while (first < bytes.size() && !(bytes[first] >= 'a' && bytes[first] <= 'z'))
        ++first;
    if (first == bytes.size())
        return bytes; // shares the data: nothing to fold
    QByteArray folded = bytes;
    for (qsizetype i = first; i < folded.size(); ++i) {
        if (folded[i] >= 'a' && folded[i] <= 'z')
            folded[i] = char(folded[i] - ('a' - 'A'));
    }
    return folded;
}

// Compares the shared prefix with memcmp, then the lengths. For "AB" against "ABC" the prefixes
// are equal and the shorter one comes first, giving −1. memcmp is skipped when either side is
// empty.
int compareSortBytes(const QByteArray& a, const QByteArray& b) {
    const qsizetype common = std::min(a.size(), b.size());
    const int c = common > 0 ? std::memcmp(a.constData(), b.constData(), size_t(common)) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// ---- TDbTreeNode -------------------------------------------------------------------------------------

TDbTreeNode::TDbTreeNode(TstDBTree* owner) : QTreeWidgetItem(Type), m_owner(owner) {}

// The owner is told while the node is still whole; members, including the record's Data slot, are
// destroyed only after this body returns.
TDbTreeNode::~TDbTreeNode() {
    // The tree's deletion notification and bookkeeping come first; the record and whatever its
    // Data slot holds go with the members afterwards.
    if (m_owner)
        m_owner->nodeDestroyed(this);
}

QVariant TDbTreeNode::data(int column, int role) const {
    if (column == 0 && role == Qt::DecorationRole && m_owner && !m_owner->images().isEmpty()) {
        // The images depend on the node's state (children, expanded), so they are asked for each
        // time the node is drawn.
        m_owner->GetImageIndex(const_cast<TDbTreeNode*>(this));
        // Both indexes were just refreshed by GetImageIndex, so the pair reflects the node's
        // current state.
        return m_owner->imagePair(m_imageIndex, m_selectedIndex);
    }
    return QTreeWidgetItem::data(column, role);
}

void TDbTreeNode::setData(int column, int role, const QVariant& value) {
    // Only column 0's text feeds the caption sort bytes, so other columns and roles leave the
    // cache valid.
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        m_captionDirty = true;
    QTreeWidgetItem::setData(column, role, value);
}

bool TDbTreeNode::operator<(const QTreeWidgetItem& other) const {
    // A node without an owner falls back to key order.
    const TreeOrder order = m_owner ? m_owner->m_order : TreeOrder::Key;
    return compareSortBytes(sortBytes(order), sortBytesOf(&other, order)) < 0;
}

// The key bytes are always current because setKey computes them. The other two orders are
// recomputed only when their dirty flag is set.
QByteArray TDbTreeNode::sortBytes(TreeOrder order) const {
    switch (order) {
    case TreeOrder::Key:
        return m_keyBytes;
    case TreeOrder::SortKey:
        if (m_sortKeyDirty) {
            m_sortKeyBytes = gbkSortBytes(m_rec.m_sortKey);
            m_sortKeyDirty = false;
        }
        return m_sortKeyBytes;
    case TreeOrder::Caption:
        if (m_captionDirty) {
            m_captionBytes = gbkSortBytes(text(0));
            m_captionDirty = false;
        }
        return m_captionBytes;
    }
    return m_keyBytes;
}

QByteArray TDbTreeNode::sortBytesOf(const QTreeWidgetItem* item, TreeOrder order) {
    if (const TDbTreeNode* node = from(item))
        return node->sortBytes(order);
    // An owner's item sorts by its caption under Caption order. Under the other orders it yields
    // empty bytes, which compareSortBytes places before any non-empty key; a null item also yields
    // empty bytes.
    return order == TreeOrder::Caption && item ? gbkSortBytes(item->text(0)) : QByteArray();
}

void TDbTreeNode::setKey(const QString& key) {
    m_rec.m_key = key;
    m_keyBytes = gbkSortBytes(key);
    m_foldedKey = foldLatinCase(m_keyBytes);
}

void TDbTreeNode::setSortKey(const QString& sortKey) {
    m_rec.m_sortKey = sortKey;
    m_sortKeyDirty = true;
}

std::weak_ptr<void> TDbTreeNode::lifeToken() {
    // The token is created on first request; the weak pointers handed out expire when m_life is
    // destroyed with the node.
    if (!m_life)
        m_life = std::make_shared<char>(0);
    return m_life;
}

} // namespace nv
