/*
 * Builds the goods-category maintenance window on top of the shared code-tree form. categoryKind
 * gives the base the category table, its code and name fields, labels and messages. The
 * constructor points the window's own ItemType dataset at provider pItemType through a self join
 * that adds ParentName, then sets up the tree and the grid columns. FormShow binds that dataset as
 * the master before the base FormShow opens it and builds the tree, and the destructor unbinds it
 * again.
 */
#include "ItemTypeUnit.h"

#include "client/data/Dm.h"
#include "widgets/DBGridEh.h"
#include "widgets/stDBTree.h"

namespace nv {

namespace {

// The base form's description of the category table: code and name fields, the duplicate-code
// message, the kinds used for reference checks and the parent chooser, and the labels. chooserKind
// "ItemType" is a kind searchKindSettings recognises, since it compares lower-cased.
CodeTreeKind categoryKind() {
    CodeTreeKind kind;
    kind.table = QStringLiteral("pub_ItemType");
    kind.codeField = QStringLiteral("ItemType");
    kind.nameField = QStringLiteral("TypeName");
    kind.duplicateMessage = QStringLiteral("已有同名类型代码，请重新设置类型代码");
    kind.referenceKind = QStringLiteral("ItemType");
    kind.chooserKind = QStringLiteral("ItemType");
    kind.parentFromTree = true;
    kind.codeLabel = QStringLiteral("类型代码");
    kind.nameLabel = QStringLiteral("类型名称");
    kind.parentLabel = QStringLiteral("上级类型");
    return kind;
}

/// The provider's self join, listed by name in the order of the category tree.
const char* const kCategorySql =
    "SELECT A.TypeName AS ParentName, B.* FROM Pub_ItemType AS B LEFT JOIN "
    "Pub_ItemType AS A ON B.ParentCode=A.ItemType ORDER BY B.TypeName COLLATE GBK";

} // namespace

TItemTypeFrm::TItemTypeFrm(TData& data, SessionInfo& session, QWidget* parent)
    : TCodeTreeFrm(data, session, categoryKind(), parent) {
    setObjectName(QStringLiteral("ItemTypeFrm"));
    setWindowTitle(QStringLiteral("货品类别"));
    ItemType.setRemoteServer(&data.cn.remote());
    ItemType.setProviderName(QStringLiteral("pItemType"));
    ItemType.setPacketRecords(-1);
    ItemType.setCommandText(QString::fromUtf8(kCategorySql));

    TDataInfo info;
    info.KeyField = QStringLiteral("ItemType");
    info.UpKeyField = QStringLiteral("ParentCode");
    info.DisplayFields = QStringLiteral("TypeName");
    info.setSortField(QStringLiteral("TypeName"));
    stDBTree1->setTreeDataInfo(info);
    // TTreeModelFrm::FormShow turns toMutexExpand off only while it expands the whole tree, then
    // restores it.
    stDBTree1->setTreeOptions(TTreeOptions(TTreeOption::toRootNode) | TTreeOption::toMutexExpand);
    // Siblings by name in GBK order, as the chooser and the item editor's drop-down list them.
    stDBTree1->setTreeSortType(TTreeSortType::tsSortByField);
    stDBTree1->TreeDataInfo().setSortField(QStringLiteral("TypeName"));

    DBGrid1->addColumn(QStringLiteral("ItemType"), QStringLiteral("类型代码"), 80);
    DBGrid1->addColumn(QStringLiteral("TypeName"), QStringLiteral("类型名称"), 160);
    DBGrid1->addColumn(QStringLiteral("ParentName"), QStringLiteral("上级类型"), 160);
    DBGrid1->addColumn(QStringLiteral("ZT"), QStringLiteral("非使用中"), 70);
}

TItemTypeFrm::~TItemTypeFrm() {
    unbindMaster();
}

void TItemTypeFrm::FormShow() {
    // bindMaster must come first: the base FormShow opens and shows only what master() returns,
    // which is null until a dataset is bound.
    bindMaster(ItemType);
    TTreeModelFrm::FormShow();
}

} // namespace nv
