/*
 * Configures the department window on top of the code-tree base. It supplies the kind values:
 * table BM, fields ID and MC, labels and the duplicate message. It points its own Depart dataset
 * at provider "pBm", fetching every record, sets the tree's key, parent key, display and sort
 * fields, and adds four grid columns. On showing, it binds Depart before the base FormShow. It
 * then keeps the name of the record dsMast last moved to, for GetSearchModalValue.
 */
#include "DepartUnit.h"

#include "client/data/Dm.h"
#include "client/ui/ShowModalForm.h"
#include "widgets/DBGridEh.h"
#include "widgets/stDBTree.h"

namespace nv {

namespace {

CodeTreeKind departmentKind() {
    CodeTreeKind kind;
    kind.table = QStringLiteral("BM");
    kind.codeField = QStringLiteral("ID");
    kind.nameField = QStringLiteral("MC");
    kind.duplicateMessage = QStringLiteral("已有同名类型代码，请重新设置部门代码");
    kind.referenceKind = QStringLiteral("DEPT");
    kind.chooserKind = QStringLiteral("Depart");
    // A new department does not take the selected tree node as its parent; the parent is set only
    // through the parent edit's chooser.
    kind.parentFromTree = false;
    kind.codeLabel = QStringLiteral("部门代码");
    kind.nameLabel = QStringLiteral("部门名称");
    kind.parentLabel = QStringLiteral("上级部门");
    return kind;
}

} // namespace

TDepartFrm::TDepartFrm(TData& data, SessionInfo& session, QWidget* parent)
    : TCodeTreeFrm(data, session, departmentKind(), parent) {
    setObjectName(QStringLiteral("DepartFrm"));
    setWindowTitle(QStringLiteral("部门资料"));
    Depart.setRemoteServer(&data.cn.remote());
    Depart.setProviderName(QStringLiteral("pBm"));
    // A packet size of -1 fetches all records in one go.
    Depart.setPacketRecords(-1);

    TDataInfo info;
    info.KeyField = QStringLiteral("ID");
    info.UpKeyField = QStringLiteral("ParentCode");
    info.DisplayFields = QStringLiteral("MC");
    info.setSortField(QStringLiteral("MC"));
    stDBTree1->setTreeDataInfo(info);
    stDBTree1->setTreeOptions(TTreeOptions(TTreeOption::toRootNode) | TTreeOption::toMutexExpand);

    DBGrid1->addColumn(QStringLiteral("ID"), QStringLiteral("部门代码"), 80);
    DBGrid1->addColumn(QStringLiteral("MC"), QStringLiteral("部门名称"), 160);
    DBGrid1->addColumn(QStringLiteral("ParentName"), QStringLiteral("上级部门"), 160);
    DBGrid1->addColumn(QStringLiteral("ZT"), QStringLiteral("非使用中"), 70);
}

TDepartFrm::~TDepartFrm() {
    unbindMaster();
}

QString TDepartFrm::GetSearchModalValue() {
    return m_searchModalValue;
}

void TDepartFrm::FormShow() {
    // The window's own dataset copies Bm's query text, so the shared Bm list is used only for its
    // text.
    Depart.setCommandText(m_data.Bm.commandText());
    // Binding comes before the base FormShow, which needs dsMast to have a dataset when it takes
    // over events and opens it.
    bindMaster(Depart);
    TTreeModelFrm::FormShow();
    // The name is updated only while Depart is open and has rows, so it keeps the last valid name
    // across a close.
    connect(&dsMast, &DataSource::recordMoved, this, [this] {
        if (Depart.active() && !Depart.isEmpty())
            m_searchModalValue = Depart.fieldByName(QStringLiteral("MC")).asString();
    });
}

void openDepartments(TData& data, SessionInfo& session, QWidget* parent) {
    ShowModalForm<TDepartFrm>(data, session, parent);
}

} // namespace nv
