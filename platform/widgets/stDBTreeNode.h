#pragma once

#include <QByteArray>
#include <QString>
#include <QTreeWidgetItem>
#include <memory>
#include <vector>

namespace nv {

class TstDBTree;

/// Bytes that order texts the way users of this system have always seen them ordered: the GBK
/// encoding of the text (so 办公 comes before 财务), a character outside GBK as its UTF-8 bytes.
QByteArray gbkSortBytes(const QString& text);
/// The bytes with the letters a–z folded to A–Z, byte by byte: the order of the tree's key index,
/// which ignores the case of Latin letters and of nothing else.
QByteArray foldLatinCase(const QByteArray& bytes);
/// Ordinal comparison of two byte strings: −1, 0 or 1; a proper prefix comes first.
int compareSortBytes(const QByteArray& a, const QByteArray& b);

/// What the siblings of a tree are ordered by.
enum class TreeOrder : quint8 { Key, Caption, SortKey };

/// The record attached to every node a TstDBTree creates (the root node included): the texts read
/// from the node's dataset record and a free slot for the owner. The texts are kept by the tree;
/// owners read them.
class TDbTreeRec {
public:
    /// Text of the key field of the node's record.
    const QString& Key() const { return m_key; }
    /// Text of the parent-key field of the node's record; empty: no parent.
    const QString& UpKey() const { return m_upKey; }
    /// Value of the sort field formatted for ordering.
    const QString& SortKey() const { return m_sortKey; }

    /// Free slot for the owner, filled through the tree's OnAddData. Owned by the node: whatever it
    /// holds is released when the node is deleted (after the tree's deletion notification).
    std::shared_ptr<void> Data;

private:
    friend class TDbTreeNode;
    QString m_key;
    QString m_upKey;
    QString m_sortKey;
};

/// A node created by a TstDBTree: a tree item that owns its TDbTreeRec, keeps the sort bytes of its
/// texts (computed once when a text changes, not per comparison), its image indexes and the tree's
/// bookkeeping (entries in the orphan list, index membership).
class TDbTreeNode : public QTreeWidgetItem {
public:
    /// Item type of the tree's own nodes (items of another type are the owner's).
    static constexpr int Type = QTreeWidgetItem::UserType + 0x5D;

    explicit TDbTreeNode(TstDBTree* owner);
    ~TDbTreeNode() override;
    TDbTreeNode(const TDbTreeNode&) = delete;
    TDbTreeNode& operator=(const TDbTreeNode&) = delete;

    /// The tree's node behind `item`; null for none and for items the owner created.
    static TDbTreeNode* from(QTreeWidgetItem* item) {
        return item && item->type() == Type ? static_cast<TDbTreeNode*>(item) : nullptr;
    }
    static const TDbTreeNode* from(const QTreeWidgetItem* item) {
        return item && item->type() == Type ? static_cast<const TDbTreeNode*>(item) : nullptr;
    }

    TDbTreeRec& record() { return m_rec; }
    const TDbTreeRec& record() const { return m_rec; }

    /// Image shown while the node is not selected, and while it is; −1: none. Set by the tree's
    /// GetImageIndex (and the owner's image event), read whenever the node is drawn.
    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index) { m_imageIndex = index; }
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index) { m_selectedIndex = index; }

    /// The caption's decoration comes from the tree's image list (asking GetImageIndex first).
    QVariant data(int column, int role) const override;
    /// Notes a new caption so that its sort bytes are computed again.
    void setData(int column, int role, const QVariant& value) override;
    /// Orders siblings by the tree's current sort order, comparing sort bytes.
    bool operator<(const QTreeWidgetItem& other) const override;

    /// Sort bytes of the node for `order` (of the caption, the key or the sort key).
    QByteArray sortBytes(TreeOrder order) const;
    /// Sort bytes of any item: the node's own, or for an owner's item its caption (and an empty key).
    static QByteArray sortBytesOf(const QTreeWidgetItem* item, TreeOrder order);

private:
    friend class TstDBTree;

    void setKey(const QString& key);
    void setUpKey(const QString& upKey) { m_rec.m_upKey = upKey; }
    void setSortKey(const QString& sortKey);
    const QByteArray& foldedKey() const { return m_foldedKey; }
    /// A token that expires when the node is deleted (the hooks re-enter the tree through the
    /// owner's dataset events and may delete nodes that a caller still holds).
    std::weak_ptr<void> lifeToken();

    TstDBTree* m_owner;
    TDbTreeRec m_rec;
    QByteArray m_keyBytes;
    QByteArray m_foldedKey;
    mutable QByteArray m_sortKeyBytes;
    mutable QByteArray m_captionBytes;
    mutable bool m_sortKeyDirty = true;
    mutable bool m_captionDirty = true;
    int m_imageIndex = -1;
    int m_selectedIndex = -1;
    int m_orphanEntries = 0; ///< how often the node stands in the tree's orphan list
    bool m_indexed = false;  ///< the node is in the tree's key index
    std::shared_ptr<void> m_life;

    // Used while the tree is built: where the node is put and what is put under it.
    QTreeWidgetItem* m_buildParent = nullptr;
    bool m_buildMoved = false;
    std::vector<TDbTreeNode*> m_buildChildren;
};

} // namespace nv
