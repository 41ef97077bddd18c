/*
 * One dialog shows two read-only lists: the overdue loans, or one item's loan history. Each list
 * has its own SQL builder. The text is run through provider "pTmp" into cdsList, with every record
 * fetched at once. The overdue list adds a calculated yqts column, counted on the client from nhrq
 * to Today. The constructor only builds the window; OpenList loads the rows. Export and print work
 * on the grid as it is shown.
 */
#include "LoanListUnit.h"

#include "LoanRules.h"
#include "client/data/ClientError.h"
#include "client/data/Dm.h"
#include "client/data/SqlQuote.h"
#include "client/exchange/ExportGrid.h"
#include "client/exchange/PrintGrid.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"
#include "wire/WireError.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

namespace {

struct ListColumn {
    const char* field;
    const char* title;
    int width;
};

// The first column, yqts, is the calculated field, not a server column.
constexpr ListColumn kOverdueColumns[] = {
    {"yqts", "逾期天数", 70},  {"bh", "档案编号", 110}, {"mc", "档案名称", 220},  {"jyr", "借用人", 80},
    {"jybm", "借用部门", 100}, {"jcr", "借出人", 80},   {"jcrq", "借出日期", 90}, {"nhrq", "拟还日期", 90},
};

// zt is the literal status that loanHistorySql selects.
constexpr ListColumn kHistoryColumns[] = {
    {"zt", "状态", 60},    {"jcrq", "借出日期", 90},  {"nhrq", "拟还日期", 90}, {"ghrq", "归还日期", 90},
    {"jyr", "借用人", 80}, {"jybm", "借用部门", 100}, {"jcr", "借出人", 80},    {"pzr", "批准人", 80},
    {"zxr", "注销人", 80}, {"bz", "备注", 160},
};

// Wraps the day in '#' in yyyy-MM-dd form, the date literal the statements use.
QString dateLiteral(const QDate& day) {
    return QLatin1Char('#') + day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#');
}

} // namespace

QString overdueLoansSql(const QDate& today) {
    // nhrq holds a date: every loan due by the end of `today` is listed.
    return QStringLiteral("select * from zc_jc where nhrq < ") + dateLiteral(today.addDays(1)) +
           QStringLiteral(" order by nhrq, BillNo");
}

QString loanHistorySql(const QString& itemNo) {
    // The number is quoted once and used in both halves of the union.
    const QString item = QuotedStr(itemNo);
    // Open loans come from zc_jc as '未还' with null ghrq and zxr. Returned loans come from zc_gh as
    // '已还' with null nhrq, so both halves have the same columns.
    return QStringLiteral("select '未还' as zt, BillNo, jcrq, nhrq, null as ghrq, jyr, jybm, jcr, pzr, "
                          "null as zxr, bz from zc_jc where bh = ") +
           item +
           QStringLiteral(
               " union all select '已还' as zt, BillNo, jcrq, null as nhrq, ghrq, jyr, jybm, jcr, pzr, "
               "zxr, bz from zc_gh where bh = ") +
           item + QStringLiteral(" order by jcrq desc, ghrq desc");
}

int daysOverdue(const QDate& planned, const QDate& today) {
    // A missing planned date counts as 0 days.
    if (!planned.isValid())
        return 0;
    // Counts days from the planned date to today: due three days ago gives 3, due today gives 0,
    // and a later date gives a negative number.
    return int(planned.daysTo(today));
}

TFrmLoanList::TFrmLoanList(TData& data, Kind kind, const QString& itemNo, const QString& itemName,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_data(data), m_kind(kind), m_itemNo(itemNo) {
    const bool overdue = kind == Kind::Overdue;
    setObjectName(overdue ? QStringLiteral("FrmOverdue") : QStringLiteral("FrmLoanHistory"));
    setWindowTitle(overdue ? QStringLiteral("到期未还档案") : QStringLiteral("借阅记录"));
    resize(900, 480);

    cdsList.setRemoteServer(&data.cn.remote());
    cdsList.setProviderName(QStringLiteral("pTmp"));
    // -1 fetches every record in one packet.
    cdsList.setPacketRecords(-1);
    if (overdue) {
        // The days overdue are counted on the client from the planned return date.
        FieldDef days;
        days.name = QStringLiteral("yqts");
        days.type = FieldType::Integer;
        days.kind = FieldKind::Calculated;
        days.displayLabel = QStringLiteral("逾期天数");
        cdsList.addFieldDef(days);
        // A row with no nhrq field, or a null nhrq, shows 0.
        cdsList.events().onCalcFields = [this](ClientDataSet& rows) {
            const Field* planned = rows.findField(QStringLiteral("nhrq"));
            rows.fieldByName(QStringLiteral("yqts"))
                .setValue(planned && !planned->isNull() ? daysOverdue(planned->asDateTime().date(), Today)
                                                        : 0);
        };
    }
    dsList.setDataSet(&cdsList);

    LabelTitle = new QLabel(this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setText(
        overdue ? QStringLiteral("拟还日期已到或已过、尚未归还的档案：")
                : QStringLiteral("档案“%1 %2”的借出与归还记录（新的在前）：").arg(itemNo, itemName));
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(&dsList);
    DBGridEh1->setRowSelect(true);
    if (overdue)
        for (const ListColumn& column : kOverdueColumns)
            DBGridEh1->addColumn(QLatin1String(column.field), QString::fromUtf8(column.title), column.width);
    else
        for (const ListColumn& column : kHistoryColumns)
            DBGridEh1->addColumn(QLatin1String(column.field), QString::fromUtf8(column.title), column.width);
    DBGridEh1->setTitleAlignment(Qt::AlignCenter);
    DBGridEh1->setAutoFitColumns(true);

    btnExcel = new QPushButton(QStringLiteral("导出为Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnPrint = new QPushButton(QStringLiteral("打印"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    if (overdue) {
        // The checkbox exists only in the overdue list; each toggle stores the setting at once,
        // and a ClientError is shown in the standard box.
        chkShowAtLogin = new QCheckBox(QStringLiteral("登录时显示到期未还档案"), this);
        chkShowAtLogin->setObjectName(QStringLiteral("chkShowAtLogin"));
        chkShowAtLogin->setChecked(showOverdueAtLogin());
        connect(chkShowAtLogin, &QCheckBox::toggled, this, [this](bool on) {
            try {
                setShowOverdueAtLogin(on);
            } catch (const ClientError& error) {
                showStandardError(this, error.message());
            }
        });
        buttons->addWidget(chkShowAtLogin);
    }
    buttons->addStretch();
    buttons->addWidget(btnExcel);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelTitle);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);

    connect(btnExcel, &QPushButton::clicked, this,
            [this] { ExportGrid(this, *DBGridEh1, ExportMessageStyle::SingleGrid); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintGrid(windowTitle(), *DBGridEh1); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Needed after construction to load the rows. Each call rebuilds the SQL, so the overdue list is
// counted against the current Today.
void TFrmLoanList::OpenList() {
    WaitCursor wait;
    cdsList.close();
    cdsList.setCommandText(m_kind == Kind::Overdue ? overdueLoansSql(Today) : loanHistorySql(m_itemNo));
    cdsList.open();
}

} // namespace nv
