/*
 * A modal tree chooser over dsSearch, which by default shows its own cdsSearch from provider
 * pItemType. PrepareSearch can change the provider, the tree fields and the caption for a kind, or
 * point dsSearch at the data module's shared Bm instead. The first show opens whatever dataset
 * dsSearch holds and binds the tree to it. OK and a double click store the node's key and text.
 * done then unbinds the tree and closes the dataset, whichever way the dialog ends. chooseParent
 * runs these steps in order: build, prepare, exec, read the result.
 */
#include "SearchModalUnit.h"

#include "TreeRules.h"
#include "client/data/Dm.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"
#include "widgets/stDBTree.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

namespace {

TDataInfo categoryInfo() {
    TDataInfo info;
    info.KeyField = QStringLiteral("ItemType");
    info.UpKeyField = QStringLiteral("ParentCode");
    info.DisplayFields = QStringLiteral("TypeName");
    info.setSortField(QStringLiteral("TypeName"));
    return info;
}

} // namespace

TSearchModalFrm::TSearchModalFrm(TData& data, QWidget* parent) : QDialog(parent), m_data(data) {
    setObjectName(QStringLiteral("SearchModalFrm"));
    setWindowTitle(QStringLiteral("查找模板"));
    stDBTree1 = new TstDBTree(this);
    stDBTree1->setObjectName(QStringLiteral("stDBTree1"));
    stDBTree1->setHeaderHidden(true);
    stDBTree1->setTreeDataInfo(categoryInfo());
    stDBTree1->setTreeOptions(TTreeOptions(TTreeOption::toRootNode));
    // Names in the GBK order the other category lists use.
    stDBTree1->setTreeSortType(TTreeSortType::tsSortByField);
    stDBTree1->TreeDataInfo().setSortField(QStringLiteral("TypeName"));
    btnOk = new QPushButton(QStringLiteral("选中退出"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &TSearchModalFrm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a node acts exactly as the OK button.
    connect(stDBTree1, &QTreeWidget::itemDoubleClicked, this, [this] { btnOkClick(); });

    cdsSearch.setRemoteServer(&data.cn.remote());
    cdsSearch.setProviderName(QStringLiteral("pItemType"));
    cdsSearch.setPacketRecords(-1);
    dsSearch.setDataSet(&cdsSearch);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stDBTree1, 1);
    layout->addLayout(buttons);
    resize(320, 420);
}

TSearchModalFrm::~TSearchModalFrm() {
    // The tree lets go of dsSearch before dsSearch lets go of its dataset.
    stDBTree1->setDataSource(nullptr);
    dsSearch.setDataSet(nullptr);
}

void TSearchModalFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent fires on every show; only the first one opens the data and builds the tree. Errors
    // go to the standard error box instead of leaving the event handler.
    if (m_shown)
        return;
    m_shown = true;
    try {
        FormShow();
    } catch (const std::exception& error) {
        showStandardError(this, QString::fromUtf8(error.what()));
    }
}

void TSearchModalFrm::FormShow() {
    WaitCursor wait;
    // Opens only an inactive dataset, so a shared Bm that is already open is left as it is.
    if (ClientDataSet* shown = dsSearch.dataSet(); shown && !shown->active())
        shown->open();
    if (!stDBTree1->dataSource())
        stDBTree1->setDataSource(&dsSearch);
    stDBTree1->expandAll();
    stDBTree1->setFocus();
    // Selecting the root first means OK without a choice returns the root's key and an empty text.
    if (QTreeWidgetItem* root = stDBTree1->RootNode())
        stDBTree1->setCurrentItem(root);
}

void TSearchModalFrm::btnOkClick() {
    // With no current item, SelectedKey and SelectedText keep their earlier values (empty by
    // default), yet the dialog still accepts.
    if (QTreeWidgetItem* node = stDBTree1->currentItem()) {
        SelectedKey = stDBTree1->GetNodeKey(node);
        SelectedText = node == stDBTree1->RootNode() ? QString() : node->text(0);
    }
    accept();
}

// done runs on both accept and reject, so the dataset is closed either way. When PrepareSearch
// pointed dsSearch at the shared Bm, it is Bm that closes here.
void TSearchModalFrm::done(int result) {
    stDBTree1->setDataSource(nullptr);
    if (ClientDataSet* shown = dsSearch.dataSet(); shown && shown->active())
        shown->close();
    QDialog::done(result);
}

TSearchItemTypeFrm::TSearchItemTypeFrm(TData& data, QWidget* parent) : TSearchModalFrm(data, parent) {
    setObjectName(QStringLiteral("SearchItemTypeFrm"));
    setWindowTitle(QStringLiteral("选择货品类别"));
    stDBTree1->setTreeOptions(TTreeOptions(TTreeOption::toRootNode));
}

void PrepareSearch(TSearchItemTypeFrm& form, const QString& kind) {
    const std::optional<SearchKindSettings> settings = searchKindSettings(kind);
    if (!settings)
        return;
    TDataInfo info;
    info.DisplayFields = settings->displayFields;
    info.KeyField = settings->keyField;
    info.UpKeyField = settings->upKeyField;
    info.setSortField(settings->sortField);
    form.stDBTree1->setTreeDataInfo(info);
    form.setWindowTitle(settings->caption);
    // Bm only gets the new provider name. Unlike cdsSearch in the other branch, it is not closed
    // first.
    if (settings->sharedDepartments) {
        ClientDataSet& departments = form.data().Bm;
        departments.setProviderName(settings->providerName);
        form.dsSearch.setDataSet(&departments);
    } else {
        // Closing before the provider changes makes FormShow's open-if-inactive fetch from the new
        // provider.
        form.cdsSearch.close();
        form.cdsSearch.setProviderName(settings->providerName);
        form.dsSearch.setDataSet(&form.cdsSearch);
    }
}

std::optional<ChosenNode> chooseParent(TData& data, const QString& kind, QWidget* parent) {
    // The form lives on the stack; its results are copied out before it is destroyed.
    TSearchItemTypeFrm form(data, parent);
    PrepareSearch(form, kind);
    // Cancel gives no value. OK gives key and text, with an empty text when the root was chosen.
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return ChosenNode{form.SelectedKey, form.SelectedText};
}

} // namespace nv
