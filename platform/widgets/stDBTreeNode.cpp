#include "stDBTreeNode.h"

#include "stDBTree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace nv {

namespace {

/// One converter from UTF-8 to GBK per thread, opened on first use and closed with the thread.
class GbkConverter {
public:
    GbkConverter() : m_cd(iconv_open("GBK", "UTF-8")) {}
    ~GbkConverter() {
        if (valid())
            iconv_close(m_cd);
    }
    GbkConverter(const GbkConverter&) = delete;
    GbkConverter& operator=(const GbkConverter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    /// GBK bytes of `utf8`; a character GBK does not have is copied as its UTF-8 bytes.
    QByteArray convert(const QByteArray& utf8) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // GBK never needs more bytes than UTF-8 (ASCII 1:1, everything else 2 bytes for 2 to 4).
        QByteArray out(utf8.size() + 4, Qt::Uninitialized);
        char* in = const_cast<char*>(utf8.constData());
        size_t inLeft = size_t(utf8.size());
        char* to = out.data();
        size_t toLeft = size_t(out.size());
        auto reserve = [&](size_t more) {
            if (toLeft >= more)
                return;
            const qsizetype used = to - out.data();
            out.resize(out.size() + qsizetype(more) + 16);
            to = out.data() + used;
            toLeft = size_t(out.size() - used);
        };
        while (inLeft > 0) {
            if (iconv(m_cd, &in, &inLeft, &to, &toLeft) != size_t(-1))
                break;
            if (errno == E2BIG) {
                reserve(inLeft * 2);
                continue;
            }
            // EILSEQ or EINVAL: copy the offending UTF-8 sequence as it stands and go on after it.
            const auto lead = static_cast<unsigned char>(*in);
            size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            length = std::min(length, inLeft);
            reserve(length);
            std::memcpy(to, in, length);
            to += length;
            toLeft -= length;
            in += length;
            inLeft -= length;
        }
        out.truncate(to - out.data());
        return out;
    }

private:
    iconv_t m_cd;
};

} // namespace

QByteArray gbkSortBytes(const QString& text) {
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // ASCII text is its own GBK encoding.
    if (ascii)
        return text.toLatin1();
    thread_local GbkConverter converter;
    const QByteArray utf8 = text.toUtf8();
    return converter.valid() ? converter.convert(utf8) : utf8;
}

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

int compareSortBytes(const QByteArray& a, const QByteArray& b) {
    const qsizetype common = std::min(a.size(), b.size());
    const int c = common > 0 ? std::memcmp(a.constData(), b.constData(), size_t(common)) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// ---- TDbTreeNode -------------------------------------------------------------------------------------

TDbTreeNode::TDbTreeNode(TstDBTree* owner) : QTreeWidgetItem(Type), m_owner(owner) {}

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
        return m_owner->imagePair(m_imageIndex, m_selectedIndex);
    }
    return QTreeWidgetItem::data(column, role);
}

void TDbTreeNode::setData(int column, int role, const QVariant& value) {
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        m_captionDirty = true;
    QTreeWidgetItem::setData(column, role, value);
}

bool TDbTreeNode::operator<(const QTreeWidgetItem& other) const {
    const TreeOrder order = m_owner ? m_owner->m_order : TreeOrder::Key;
    return compareSortBytes(sortBytes(order), sortBytesOf(&other, order)) < 0;
}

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
    if (!m_life)
        m_life = std::make_shared<char>(0);
    return m_life;
}

} // namespace nv
