/*
 * Builds the lending window on top of the single-grid base form. It binds the detail controls to
 * dsMast's fields, builds the grid columns from a table, adds a slip-print action that is enabled
 * only while the loan dataset browses, and refills the drop-down lists each time one opens.
 * FormShow binds dsMast to ZC_JieChu before the base FormShow runs. For OpenMode "Insert" it then
 * starts a loan for ZC_Item's current record. Every handler goes through runHandler.
 */
#include "File_JieChuUnit.h"

#include "LoanRules.h"
#include "LoanSlip.h"
#include "client/admin/basedata/GetProjectValueUnit.h"
#include "client/data/Dm.h"
#include "widgets/DBComboBox.h"
#include "widgets/DBDateEdit.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGridEh.h"
#include "widgets/DBMemo.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>

namespace nv {

namespace {

/// Grid columns: field (empty: a column without field), title, hidden.
struct LoanColumn {
    const char* field;
    const char* title;
    bool hidden;
};
// Twelve columns in grid order; the entry with an empty field gives a column with no field behind
// it, and it stays hidden.
constexpr LoanColumn kLoanColumns[] = {
    {"BillDate", "借出日期", false}, {"bh", "资产编号", false},   {"mc", "资产名称", false},
    {"", "规格型号", true},          {"jcbm", "借出部门", true},  {"jybm", "借用部门", true},
    {"jcr", "借出人", false},        {"jyr", "借用人", false},    {"jcrq", "借出日期", false},
    {"nhrq", "拟还日期", false},     {"jysl", "借用数量", false}, {"pzr", "拟 准 人", false},
};

// Creates the control on the detail page, names it and binds it to one field of `source`; placing
// it in the layout is left to the caller's addDetail.
template <typename Control>
Control* bound(const char* name, const char* field, DataSource* source, QWidget* page) {
    auto* control = new Control(page);
    control->setObjectName(QLatin1String(name));
    control->setDataSource(source);
    control->setDataField(QLatin1String(field));
    return control;
}

} // namespace

TFrmFile_JieChu::TFrmFile_JieChu(TData& data, QWidget* parent) : TFrmSingleGrid(data, parent) {
    setObjectName(QStringLiteral("FrmFile_JieChu"));
    setWindowTitle(QStringLiteral("借出登记"));

    QWidget* page = TabSheetDetail;
    DBEdit_bh = bound<DBEdit>("DBEdit_bh", "bh", &dsMast, page);
    // The asset number is shown but not typed.
    DBEdit_bh->setControlReadOnly(true);
    ComItemName = bound<DBComboBox>("ComItemName", "mc", &dsMast, page);
    ComItemName->setComboStyle(DBComboBox::Style::DropDown);
    ComBgEmployee_jc = bound<DBComboBox>("ComBgEmployee_jc", "jcr", &dsMast, page);
    ComBgEmployee_jc->setComboStyle(DBComboBox::Style::DropDown);
    ComBgEmployee_jy = bound<DBComboBox>("ComBgEmployee_jy", "jyr", &dsMast, page);
    ComBgEmployee_jy->setComboStyle(DBComboBox::Style::DropDown);
    DBDateEdit_jcrq = bound<DBDateEdit>("DBDateEdit_jcrq", "jcrq", &dsMast, page);
    DBDateEdit_nhrq = bound<DBDateEdit>("DBDateEdit_nhrq", "nhrq", &dsMast, page);
    DBEdit_jysl = bound<DBEdit>("DBEdit_jysl", "jysl", &dsMast, page);
    ComBgEmployee_pz = bound<DBComboBox>("ComBgEmployee_pz", "pzr", &dsMast, page);
    ComBgEmployee_pz->setComboStyle(DBComboBox::Style::DropDown);
    DBMemo_bz = bound<DBMemo>("DBMemo_bz", "bz", &dsMast, page);
    DBMemo_bz->setMaximumHeight(90);

    // Each addDetail puts a caption and its control at (row, column) of the detail page; only the
    // first two captions are kept as members.
    Label7 = addDetail(0, 0, QStringLiteral("资产编号："), DBEdit_bh);
    Label8 = addDetail(0, 1, QStringLiteral("资产名称："), ComItemName);
    addDetail(1, 0, QStringLiteral("借 出 人："), ComBgEmployee_jc);
    addDetail(1, 1, QStringLiteral("借 用 人："), ComBgEmployee_jy);
    addDetail(2, 0, QStringLiteral("借出日期："), DBDateEdit_jcrq);
    addDetail(2, 1, QStringLiteral("拟还日期："), DBDateEdit_nhrq);
    addDetail(3, 0, QStringLiteral("借用数量："), DBEdit_jysl);
    addDetail(3, 1, QStringLiteral("拟 准 人："), ComBgEmployee_pz);
    addDetail(4, 0, QStringLiteral("备    注："), DBMemo_bz, true);

    for (const LoanColumn& column : kLoanColumns) {
        GridColumn def;
        def.fieldName = QLatin1String(column.field);
        def.title = QString::fromUtf8(column.title);
        def.visible = !column.hidden;
        // All columns start at width 90.
        def.width = 90;
        DBGridEh1->addColumn(def);
    }

    // Shares acPrint's icon and sits on the tool bar just before acReturn.
    acPrintSlip = new QAction(acPrint->icon(), QStringLiteral("借阅单"), this);
    acPrintSlip->setObjectName(QStringLiteral("acPrintSlip"));
    ToolBar1->insertAction(acReturn, acPrintSlip);
    connect(acPrintSlip, &QAction::triggered, this, [this] { runHandler([this] { acPrintSlipExecute(); }); });
    // A slip is printable only while the loans browse; Insert or Edit, or no dataset at all,
    // disables the action.
    connect(&dsMast, &DataSource::stateChanged, this, [this] {
        const ClientDataSet* loans = MastDataSet();
        acPrintSlip->setEnabled(loans && loans->state() == DataSetState::Browse);
    });

    for (DBComboBox* box : {ComItemName, ComBgEmployee_jc, ComBgEmployee_jy, ComBgEmployee_pz})
        connect(box, &DBComboBox::aboutToDropDown, this,
                [this, box] { runHandler([this, box] { fillOnDropDown(box); }); });
}

// Keeps the box's text through the refill: a matching list entry becomes current, and setEditText
// restores text that has no entry.
void TFrmFile_JieChu::fillOnDropDown(DBComboBox* box) {
    // Filling the list must not change the text the box shows: that is the field's value.
    const QString text = box->currentText();
    FillValueList(*box);
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
    box->setEditText(text);
}

void TFrmFile_JieChu::FormShow() {
    // The binding to ZC_JieChu comes before the base FormShow, so the base form shows the loans.
    dsMast.setDataSet(&m_data.ZC_JieChu);
    TFrmSingleGrid::FormShow();
    if (OpenMode == QLatin1String("Insert") && MastDataSet() && MastDataSet()->active())
        startLoanOfCurrentItem();
}

void TFrmFile_JieChu::acPrintSlipExecute() {
    ClientDataSet* loans = MastDataSet();
    // Prints nothing for an inactive or empty dataset, or for a loan that is still being edited or
    // inserted.
    if (!loans || !loans->active() || loans->isEmpty() || loans->state() != DataSetState::Browse)
        return;
    PrintSlip(this, loanSlip(*loans, CompanyName(m_data)));
}

// When ZC_Item is inactive or empty there is no check, and the insert still starts.
void TFrmFile_JieChu::startLoanOfCurrentItem() {
    const ClientDataSet& items = m_data.ZC_Item;
    if (items.active() && !items.isEmpty()) {
        const QString itemNo = items.fieldByName(QStringLiteral("ItemNO")).asString();
        const QStringList holders = OpenLoansOf(m_data, itemNo);
        // Two loans of one item are allowed; the user only decides knowingly.
        if (!holders.isEmpty() &&
            !askYesNo(this, alreadyLentQuestion(holders), QStringLiteral("提示"), MessageIcon::Question))
            return;
    }
    acInsertExecute();
    // acInsertExecute may leave the dataset outside Insert; the item's values are copied only into
    // a row that is actually being inserted.
    if (MastDataSet()->state() == DataSetState::Insert)
        CopyItemIntoLoan(items, *MastDataSet());
}

} // namespace nv
