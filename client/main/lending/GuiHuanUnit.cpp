/*
 * The return dialog: the canceller, return date, approver and remark sit above a grid of the open
 * loans, with buttons at the bottom. On its first non-spontaneous show it reopens ZC_JieChu. "归还"
 * checks the canceller, gathers the controls into a ReturnForm and hands it with ZC_JieChu and
 * ZC_gh to ReturnLoan. Only once that succeeds does it enable the return-slip print, which reads
 * ZC_gh. Each handler runs through runHandler, which turns three error types into the standard
 * error box.
 */
#include "GuiHuanUnit.h"

#include "LoanRules.h"
#include "LoanSlip.h"
#include "client/admin/basedata/GetProjectValueUnit.h"
#include "client/data/ClientError.h"
#include "client/data/Dm.h"
#include "client/ui/DropDownBox.h"
#include "dataset/ClientDataSet.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"
#include "wire/WireError.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace nv {

namespace {

struct ReturnColumn {
    const char* field;
    const char* title;
};
// Eleven columns; each starts at width 88 and is then auto-fitted.
constexpr ReturnColumn kReturnColumns[] = {
    {"bh", "资产编号"},   {"mc", "资产名称"},   {"xh", "规格型号"},  {"jcbm", "借出部门"},
    {"jybm", "借用部门"}, {"jcr", "借出人"},    {"jyr", "借用人"},   {"jcrq", "借出日期"},
    {"nhrq", "拟还日期"}, {"jysl", "借用数量"}, {"pzr", "拟 准 人"},
};

} // namespace

TFrmGuiHuan::TFrmGuiHuan(TData& data, QWidget* parent) : TFrmBase(parent), m_data(data) {
    setObjectName(QStringLiteral("FrmGuiHuan"));
    setWindowTitle(QStringLiteral("资产归还"));

    GroupBox1 = new QGroupBox(PanelClient);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ComBgEmployee_zx = new DropDownBox(GroupBox1);
    ComBgEmployee_zx->setObjectName(QStringLiteral("ComBgEmployee_zx"));
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), GroupBox1);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ComBgEmployee_pz = new DropDownBox(GroupBox1);
    ComBgEmployee_pz->setObjectName(QStringLiteral("ComBgEmployee_pz"));
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedHeight(54);

    // Row 0 holds three caption/control pairs in columns 0–5. Row 1 holds the remark, whose editor
    // spans columns 1 to 5.
    auto* top = new QGridLayout(GroupBox1);
    top->setHorizontalSpacing(10);
    top->addWidget(new QLabel(QStringLiteral("注销人："), GroupBox1), 0, 0, Qt::AlignRight);
    top->addWidget(ComBgEmployee_zx, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("归还日期："), GroupBox1), 0, 2, Qt::AlignRight);
    top->addWidget(DateTimePicker1, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("批准人："), GroupBox1), 0, 4, Qt::AlignRight);
    top->addWidget(ComBgEmployee_pz, 0, 5);
    top->addWidget(new QLabel(QStringLiteral("备        注："), GroupBox1), 1, 0,
                   Qt::AlignRight | Qt::AlignTop);
    top->addWidget(Memo1, 1, 1, 1, 5);
    // Only the control columns 1, 3 and 5 stretch, so the captions keep their width.
    for (int column : {1, 3, 5})
        top->setColumnStretch(column, 1);

    // Bound to DSJieChu, so the grid's current row is the loan's current record.
    DBGridEh1 = new DBGridEh(PanelClient);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(&data.DSJieChu);
    DBGridEh1->setRowSelect(true);
    DBGridEh1->setMinimumSize(860, 360);
    for (const ReturnColumn& column : kReturnColumns)
        DBGridEh1->addColumn(QLatin1String(column.field), QString::fromUtf8(column.title), 88);
    DBGridEh1->setTitleAlignment(Qt::AlignCenter);
    DBGridEh1->setAutoFitColumns(true);

    auto* client = new QVBoxLayout(PanelClient);
    client->setContentsMargins(0, 0, 0, 0);
    client->addWidget(GroupBox1);
    client->addWidget(DBGridEh1, 1);

    btnOk = new QPushButton(QStringLiteral("归还(&O)"), PanelBottom);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), PanelBottom);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnPrintSlip = new QPushButton(QStringLiteral("打印归还单"), PanelBottom);
    btnPrintSlip->setObjectName(QStringLiteral("btnPrintSlip"));
    // Stays disabled until a return succeeds in this window.
    btnPrintSlip->setEnabled(false);
    auto* bottom = new QHBoxLayout(PanelBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(btnPrintSlip);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnClose);

    connect(btnOk, &QPushButton::clicked, this, [this] { runHandler([this] { btnOkClick(); }); });
    // Closing rejects the dialog.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPrintSlip, &QPushButton::clicked, this,
            [this] { runHandler([this] { btnPrintSlipClick(); }); });
    // Before either list drops down it is refilled; the typed text is kept even when no list entry
    // matches it.
    for (DropDownBox* box : {ComBgEmployee_zx, ComBgEmployee_pz})
        connect(box, &DropDownBox::aboutToDropDown, this, [this, box] {
            runHandler([box] {
                const QString text = box->currentText();
                FillValueList(*box);
                box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
                box->setEditText(text);
            });
        });
}

// Catches only wire::RemoteError, DataSetError and ClientError; any other exception leaves the
// handler.
void TFrmGuiHuan::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const wire::RemoteError& error) {
        showStandardError(this, error.message());
    } catch (const DataSetError& error) {
        showStandardError(this, error.message());
    } catch (const ClientError& error) {
        showStandardError(this, error.message());
    }
}

void TFrmGuiHuan::showEvent(QShowEvent* event) {
    TFrmBase::showEvent(event);
    // Spontaneous show events, such as a restore after minimizing, are skipped, and m_shown limits
    // FormShow to the first show.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    runHandler([this] { FormShow(); });
}

void TFrmGuiHuan::FormShow() {
    WaitCursor wait;
    ClientDataSet& loans = m_data.ZC_JieChu;
    // Close and open re-read the open loans from the server.
    loans.close();
    loans.open();
}

void TFrmGuiHuan::btnOkClick() {
    // Only the canceller is required; an empty approver or remark is passed on as it is.
    if (ComBgEmployee_zx->currentText().isEmpty()) {
        showInformation(this, QStringLiteral("注销人不能为空！"));
        return;
    }
    ClientDataSet& loans = m_data.ZC_JieChu;
    // With no open loan there is nothing to return, and no message appears.
    if (!loans.active() || loans.isEmpty())
        return;
    ReturnForm form;
    form.zxr = ComBgEmployee_zx->currentText();
    form.zxpzr = ComBgEmployee_pz->currentText();
    form.bz = Memo1->toPlainText();
    form.ghrq = DateTimePicker1->date();
    // Both the chosen return day (ghrq) and the current day go into the form.
    form.today = QDate::currentDate();
    {
        // Scoped so that the wait cursor is restored before any message box.
        WaitCursor wait;
        ReturnLoan(loans, m_data.ZC_gh, form);
    }
    // Reached only when ReturnLoan did not throw; after a failure runHandler shows the error and
    // the slip button keeps its state.
    btnPrintSlip->setEnabled(true);
    showInformation(this, QStringLiteral("归还成功！"), QStringLiteral("成功"));
}

void TFrmGuiHuan::btnPrintSlipClick() {
    // Prints from whatever ZC_gh holds, which is the record of the last return.
    ClientDataSet& returns = m_data.ZC_gh;
    if (!returns.active() || returns.isEmpty())
        return;
    PrintSlip(this, returnSlip(returns, CompanyName(m_data)));
}

} // namespace nv
