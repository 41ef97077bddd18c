/*
 * Shows the staff register: employees of the departments in the user's data scope, in a grid
 * beside a department tree. The constructor lays out the grid from kColumns. OpenDataSet builds
 * the full list from the right object's department source, and FilterByTreeNode narrows it to a
 * comma-joined list of department ids. Adding and editing go through TfrmEmployeeEdit. Deleting
 * also drops the employee's photo rows once the server has taken the delete.
 */
#include "YgUnit.h"

#include "YgEditUnit.h"
#include "client/data/Dm.h"
#include "client/data/SqlHelpers.h"
#include "client/session/SessionInfo.h"
#include "client/session/SystemFunctionRightUnit.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"
#include "widgets/stDBTree.h"

#include <QAction>

namespace nv {

namespace {

// The query stops after "from YG Y," so each caller must append a source that exposes the alias C,
// which the join Y.BMID = C.ID refers to. iif and switch turn the flag and pay-method columns into
// display text.
const QString kSelect = QStringLiteral(" select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC,  iif(YWYBZ, '是', "
                                       "'否') as aYWYBZ,  switch(JSFF=1, '月薪', "
                                       "JSFF=2, '计件') as aJSFF,  iif(LZ, '是', '否') as aLZ  from YG Y,");

// One grid column. A false `visible` adds the column but hides it, as for JG.
struct ListColumn {
    const char* field;
    const char* title; ///< empty: the field's display label
    int width;
    bool visible;
};

const ListColumn kColumns[] = {
    {"BH", "编号", 70, true},
    {"S1", "", 60, true},
    {"XM", "", 70, true},
    {"aBMMC", "部门", 90, true},
    {"XB", "", 40, true},
    {"CSRQ", "", 80, true},
    {"MZ", "民族", 50, true},
    {"JG", "", 60, false},
    {"XL", "", 50, true},
    {"ZZMM", "政治面貌", 70, true},
    {"SFZCODE", "身份证号", 140, true},
    {"ZW", "", 60, true},
    {"MOVEPHONE", "手机", 100, true},
    {"LXDH", "联系电话", 100, true},
    {"S2", "电子邮箱", 120, true},
    {"ZZ", "", 150, true},
    {"BYRQ", "毕业日期", 80, true},
    {"XUEXIAO", "毕业学校", 120, true},
    {"ZUANYE", "专业", 80, true},
    {"JSZC", "技术职称", 70, true},
    {"QDRQ", "合同签订日期", 90, true},
    {"HTDQSJ", "合同到期日期", 90, true},
    {"YBH", "医保号", 90, true},
    {"SBH", "社保号", 90, true},
    {"GJJ", "公积金", 90, true},
};

} // namespace

TfrmEemployee::TfrmEemployee(TData& data, SessionInfo& session, TSystemFunctionRight& right, QWidget* parent)
    : TfrmComJbzl(data, session, parent), m_right(right) {
    setObjectName(QStringLiteral("frmEemployee"));
    setWindowTitle(QStringLiteral("员工资料"));
    TableName = QStringLiteral("YG");
    DBGridEh1->setAutoFitColumns(false);
    // Columns are added in table order, and the index addColumn returns is what setColumnVisible
    // is given.
    for (const ListColumn& column : kColumns) {
        const int index =
            DBGridEh1->addColumn(QLatin1String(column.field), QString::fromUtf8(column.title), column.width);
        DBGridEh1->setColumnVisible(index, column.visible);
    }
}

QString TfrmEemployee::ListSql(const QString& deptSource) {
    return kSelect + deptSource + QStringLiteral(" where   Y.BMID = C.ID ") + QStringLiteral(" ") +
           QStringLiteral(" order by BH ");
}

// `idList` goes into In(...) as it stands, so for "3,7" the query ends "and C.ID In(3,7 )  order
// by BH". An empty list would leave In( ) empty, which is why FilterByTreeNode never calls this
// with one.
QString TfrmEemployee::FilterSql(const QString& idList) {
    return kSelect + QStringLiteral("BM C where   Y.BMID = C.ID ") + QStringLiteral(" and C.ID In(") +
           idList + QStringLiteral(" )") + QStringLiteral(" ") + QStringLiteral(" order by BH ");
}

void TfrmEemployee::FormShow() {
    // The grid gets its data source before the base FormShow runs.
    DBGridEh1->setDataSource(&m_data.sYg);
    TfrmComJbzl::FormShow();
    // The form is resized to the session's work area only when both sizes are positive.
    if (m_session.WorkHeight > 0 && m_session.WorkWidth > 0)
        resize(m_session.WorkWidth, m_session.WorkHeight);
}

void TfrmEemployee::SetTreeParam() {
    Tree->setVisible(true);
    TreeData.close();
    TreeData.setProviderName(QStringLiteral("pBm"));
    // The tree reads the same department source as the list, with each parent's name joined in
    // from BM. ID and ParentCode give the hierarchy.
    TreeData.setCommandText(QStringLiteral(" SELECT A.MC  AS ParentName, C.*  FROM  ") +
                            m_right.DeptSource() + QStringLiteral(" LEFT JOIN  BM  A ON C.ParentCode=A.ID"));
    TDataInfo info;
    info.KeyField = QStringLiteral("ID");
    info.UpKeyField = QStringLiteral("ParentCode");
    info.DisplayFields = QStringLiteral("MC");
    info.setSortField(QStringLiteral("MC"));
    Tree->setTreeDataInfo(info);
    Tree->setDataSource(&TreeSource);
    // The data set is opened only after the tree has its info and data source.
    TreeData.open();
    Tree->expandAll();
}

void TfrmEemployee::OpenDataSet() {
    if (!ListDataSet)
        return;
    ListDataSet->close();
    // The command text is replaced before the base class opens the data set.
    ListDataSet->setCommandText(ListSql(m_right.DeptSource()));
    TfrmComJbzl::OpenDataSet();
}

void TfrmEemployee::FilterByTreeNode(bool all, const QString& key) {
    if (!ListDataSet)
        return;
    WaitCursor wait;
    ListDataSet->close();
    // `all` takes the whole scope's id list. Otherwise the ids of node `key` and the nodes below
    // it are collected from bm and joined with commas.
    const QString list = all ? m_right.ScopeIdList()
                             : m_right
                                   .CollectSubtree(key, QStringLiteral("id"),
                                                   QStringLiteral(" select ID, ParentCode,MC  from bm"))
                                   .join(QLatin1Char(','));
    // With no ids the data set stays closed and only the buttons are updated.
    if (list.isEmpty()) {
        SetButton();
        return;
    }
    ListDataSet->setCommandText(FilterSql(list));
    ListDataSet->open();
    SetButton();
}

void TfrmEemployee::LoadEditForm(const QString& mode) {
    EditForm = new TfrmEmployeeEdit(m_data, m_session, this);
    TfrmComJbzl::LoadEditForm(mode);
}

void TfrmEemployee::aDelExecute() {
    if (!ListDataSet || !ListDataSet->active() || ListDataSet->isEmpty()) {
        showMessage({this, QStringLiteral("请选择左边网格内一条记录！"), QStringLiteral("资料删除"),
                     MessageIcon::Error});
        return;
    }
    if (showMessage({this, QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"),
                     MessageIcon::Question, MessageButtons::YesNo, MessageResult::No}) != MessageResult::Yes)
        return;
    const Field* idField = ListDataSet->findField(QStringLiteral("ID"));
    // The id is read before deleteRecord, while the deleted row is still current.
    const QString id = idField && !idField->isNull() ? QString::number(idField->asInteger()) : QString();
    ListDataSet->deleteRecord();
    // Photo rows are removed only when applyUpdates(0) returns 0 and the deleted row had an id.
    if (ListDataSet->applyUpdates(0) == 0 && !id.isEmpty())
        ExecSql(m_data, QStringLiteral("delete from YG_Pict where  ygid=") + id);
    SetButton();
}

void openEmployees(TData& data, SessionInfo& session, TSystemFunctionRight& right, QWidget* parent) {
    // The wait cursor covers only construction. Its scope ends before exec, so the modal window
    // runs with the normal cursor.
    std::unique_ptr<TfrmEemployee> form;
    {
        WaitCursor wait;
        form = std::make_unique<TfrmEemployee>(data, session, right, parent);
    }
    form->exec();
}

} // namespace nv
