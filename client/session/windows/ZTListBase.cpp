/*
 * The account-set list shared by the chooser and the manager. The constructor wires the dataset
 * cdsAccounts and then builds the window around the grid. openAccounts loads the rows, and the
 * three menu handlers change account sets. Creating and deleting call the server and then read the
 * list again, so the grid shows the server's rows; renaming edits the current row and applies it
 * through the dataset. Subclasses decide deletions through canDelete and add buttons through
 * buttonRow.
 */
#include "ZTListBase.h"

#include "EditZTUnit.h"
#include "NewZTUnit.h"
#include "SessionPictures.h"
#include "ZTSysPassword.h"
#include "client/data/Dm.h"
#include "client/session/SessionInfo.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"
#include "wire/WireError.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

/// The company identifier every account set carries.
const QString kCompanyCode = QStringLiteral("BC50A50F-C431-43F1-8E11-23AAE640437E");

// A text field of size 50, visible or hidden; each of the four fields of the account list is made
// by it.
FieldDef textField(const char* name, const QString& label, bool visible) {
    FieldDef def;
    def.name = QLatin1String(name);
    def.type = FieldType::Text;
    def.size = 50;
    def.displayLabel = label;
    def.visible = visible;
    return def;
}

/// "heading！" over the server's text, unless the text begins with the heading's phrase itself (the
/// server's "删除帐套出错，帐套正在使用！"): then the text alone, so that nothing is said twice.
QString failureText(const QString& heading, const QString& message) {
    // Example: heading 删除帐套出错 with message 删除帐套出错，帐套正在使用！ gives the message alone; with any other
    // message X it gives the heading, ！, a line break and X.
    if (message.startsWith(heading))
        return message;
    return heading + QStringLiteral("！\n") + message;
}

} // namespace

TZTListForm::TZTListForm(TData& data, SessionInfo& session, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_data(data), m_session(session) {
    // The dataset comes first: the grid built in buildWindow binds to DSAccount, which
    // buildAccountList has already pointed at cdsAccounts.
    buildAccountList();
    buildWindow();
}

TZTListForm::~TZTListForm() {
    // The grid reads the dataset through the data source: it goes first, before either of them.
    delete DBGrid1;
    DSAccount.setDataSet(nullptr);
}

void TZTListForm::buildAccountList() {
    cdsAccounts.setRemoteServer(&m_data.cn.remote());
    cdsAccounts.setProviderName(QStringLiteral("dspAccounts"));
    cdsAccounts.setPacketRecords(-1);
    cdsAccounts.addFieldDef(textField("CompanyCode", QStringLiteral("CompanyCode"), false));
    cdsAccounts.addFieldDef(textField("AccountNo", QStringLiteral("帐套编码"), true));
    cdsAccounts.addFieldDef(textField("AccountName", QStringLiteral("帐套名称"), true));
    cdsAccounts.addFieldDef(textField("CompanyName", QStringLiteral("CompanyName"), false));
    // Every new row gets the fixed company code, including the row MenuNewClick appends for the
    // new-account dialog.
    cdsAccounts.events().onNewRecord = [](ClientDataSet& accounts) {
        accounts.fieldByName(QStringLiteral("CompanyCode")).setValue(kCompanyCode);
    };
    // A row the server refuses during applyUpdates is shown here and cancelled. MenuModifyClick
    // then sees a non-zero error count and drops the pending change.
    cdsAccounts.events().onReconcileError = [this](ClientDataSet&, const QString& message, UpdateKind) {
        showStandardError(this, message);
        return ReconcileAction::Cancel;
    };
    DSAccount.setDataSet(&cdsAccounts);
}

void TZTListForm::buildWindow() {
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(accountBannerPicture());
    // The banner sets the window's width; the grid below is given the same 333 pixels.
    Image1->setFixedSize(333, 50);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuNew = PopupMenu1->addAction(QStringLiteral("新建帐套..."));
    MenuNew->setObjectName(QStringLiteral("MenuNew"));
    MenuDelete = PopupMenu1->addAction(QStringLiteral("删除帐套...."));
    MenuDelete->setObjectName(QStringLiteral("MenuDelete"));
    MenuModify = PopupMenu1->addAction(QStringLiteral("修改帐套名称...."));
    MenuModify->setObjectName(QStringLiteral("MenuModify"));
    connect(MenuNew, &QAction::triggered, this, &TZTListForm::MenuNewClick);
    connect(MenuDelete, &QAction::triggered, this, &TZTListForm::MenuDeleteClick);
    connect(MenuModify, &QAction::triggered, this, &TZTListForm::MenuModifyClick);

    btnManage = new QToolButton(this);
    btnManage->setObjectName(QStringLiteral("btnManage"));
    btnManage->setText(QStringLiteral("帐套管理"));
    btnManage->setMenu(PopupMenu1);
    btnManage->setPopupMode(QToolButton::InstantPopup);
    btnManage->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* tools = new QHBoxLayout;
    tools->addWidget(btnManage);
    tools->addStretch();

    DBGrid1 = new DBGridEh(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(&DSAccount);
    DBGrid1->addColumn(QStringLiteral("AccountNo"), QStringLiteral("帐套编码"), 159);
    DBGrid1->addColumn(QStringLiteral("AccountName"), QStringLiteral("帐套名称"), 166);
    DBGrid1->setTitleAlignment(Qt::AlignCenter);
    DBGrid1->setRowSelect(true);
    DBGrid1->setReadOnly(true);
    // The two columns share the banner's width between them, without a horizontal scroll bar.
    DBGrid1->setAutoFitColumns(true);
    DBGrid1->setFixedSize(333, 180);
    QTableView* view = DBGrid1->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click in the grid opens the same menu as the tool button, at the clicked point
    // mapped to screen coordinates.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { PopupMenu1->popup(view->viewport()->mapToGlobal(at)); });

    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    m_buttons->addWidget(btnOk);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 8);
    layout->addWidget(Image1);
    layout->addLayout(tools);
    layout->addWidget(DBGrid1);
    layout->addLayout(m_buttons);
    // With SetFixedSize the window keeps the layout's size hint, so buttons a subclass adds to
    // buttonRow resize it and the user cannot.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Opens the list only when it is closed, then fetches the remaining rows. The result is the
// dataset's state, not whether an error occurred: a fetch that fails after a successful open still
// returns true.
bool TZTListForm::openAccounts() {
    try {
        WaitCursor wait;
        if (!cdsAccounts.active())
            cdsAccounts.open();
        cdsAccounts.fetchAll();
    } catch (const std::exception& error) {
        // Every error of the client's layers carries its message as UTF-8 text.
        showStandardError(this, QString::fromUtf8(error.what()));
    }
    return cdsAccounts.active();
}

void TZTListForm::selectFirst() {
    if (!cdsAccounts.active() || cdsAccounts.isEmpty())
        return;
    cdsAccounts.first();
    // The view's index (0, 0) is set to match the dataset's first record, so the grid highlights
    // the row the dataset is on.
    DBGrid1->view()->setCurrentIndex(DBGrid1->view()->model()->index(0, 0));
}

// The base allows every account set; TfrmZTManager overrides this to refuse the one in use.
bool TZTListForm::canDelete(const QString&) {
    return true;
}

QString TZTListForm::currentText(const char* field) const {
    // An empty string stands for no current row, whether the list is closed or empty.
    if (!cdsAccounts.active() || cdsAccounts.isEmpty())
        return QString();
    return cdsAccounts.fieldByName(QLatin1String(field)).asString();
}

QStringList TZTListForm::registeredCodes() {
    QStringList codes;
    if (!cdsAccounts.active())
        return codes;
    const Field& code = cdsAccounts.fieldByName(QStringLiteral("AccountNo"));
    // Walks rows 0 to recordCount-1 by index through valueAt. The codes are handed to TNewZTFrm.
    for (int row = 0; row < cdsAccounts.recordCount(); ++row)
        codes.append(cdsAccounts.valueAt(row, code.index()).toString());
    return codes;
}

void TZTListForm::reopen(const QString& accountNo) {
    // Closing first makes openAccounts open and fetch afresh. The search ignores case. With no
    // code given, or a code no longer listed, the cursor goes to the first row.
    cdsAccounts.close();
    if (!openAccounts())
        return;
    if (accountNo.isEmpty() ||
        !cdsAccounts.locate(QStringLiteral("AccountNo"), {accountNo}, LocateCaseInsensitive))
        cdsAccounts.first();
}

void TZTListForm::MenuNewClick() {
    // The list is opened on demand; if that fails, nothing else happens.
    if (!cdsAccounts.active() && !openAccounts())
        return;
    const QStringList codes = registeredCodes();
    TNewZTFrm dialog(&DSAccount, codes, this);
    // The dialog works on this appended row through DSAccount. Every path below cancels the row,
    // so it is never posted locally.
    cdsAccounts.append();
    if (dialog.exec() != QDialog::Accepted) {
        cdsAccounts.cancel();
        return;
    }
    // The entries are read before cancel discards the row.
    const QString code = cdsAccounts.fieldByName(QStringLiteral("AccountNo")).asString();
    const QString name = cdsAccounts.fieldByName(QStringLiteral("AccountName")).asString();
    const QString company = cdsAccounts.fieldByName(QStringLiteral("CompanyName")).asString();
    // The row is registered by the server together with the folder and the database; the local row
    // only collected the entries.
    cdsAccounts.cancel();
    try {
        WaitCursor wait;
        m_data.cn.call(QStringLiteral("CreateAccount"), {code, name, company});
    } catch (const wire::RemoteError& error) {
        showPlain(this, failureText(QStringLiteral("新建帐套出错"), error.message()));
        // After a refusal the list is still read again, with no code to find, so the cursor lands
        // on the first row.
        reopen();
        return;
    }
    // On success the cursor goes to the new account set by its code.
    reopen(code);
}

void TZTListForm::MenuDeleteClick() {
    if (!cdsAccounts.active() || cdsAccounts.isEmpty())
        return;
    const QString code = currentText("AccountNo");
    const QString name = currentText("AccountName");
    // Three gates come in turn: the subclass veto, the confirmation, then the SYS password. Each
    // refusal ends before any server call.
    if (!canDelete(code))
        return;
    if (!askOkCancel(this, QStringLiteral("真的要删除<") + name + QStringLiteral(">帐套吗？"),
                     QStringLiteral("提醒")))
        return;
    TfrmZTSysPassword ask(name, this);
    if (ask.exec() != QDialog::Accepted)
        return;
    try {
        WaitCursor wait;
        // A refusal arrives as a RemoteError; its text is shown and the list is not read again.
        m_data.cn.call(QStringLiteral("DeleteAccount"), {code, ask.password()});
    } catch (const wire::RemoteError& error) {
        showPlain(this, failureText(QStringLiteral("删除帐套出错"), error.message()));
        return;
    }
    // The list is read again from the server and lands on its first row.
    reopen();
}

void TZTListForm::MenuModifyClick() {
    if (!cdsAccounts.active() || cdsAccounts.isEmpty())
        return;
    // The code is saved so the row can be found again after the apply or the undo.
    const QString code = currentText("AccountNo");
    TEditZTFrm dialog(&DSAccount, this);
    // The dialog edits the current row in edit state; a cancelled dialog leaves it unchanged.
    cdsAccounts.edit();
    if (dialog.exec() != QDialog::Accepted) {
        cdsAccounts.cancel();
        return;
    }
    try {
        WaitCursor wait;
        cdsAccounts.post();
        // A refused rename was reported by the reconcile handler; the list keeps the old name.
        if (cdsAccounts.applyUpdates(-1) > 0)
            cdsAccounts.cancelUpdates();
    } catch (const wire::RemoteError& error) {
        showStandardError(this, error.message());
        cdsAccounts.cancelUpdates();
    } catch (const DataSetError& error) {
        showStandardError(this, error.message());
        if (cdsAccounts.state() != DataSetState::Browse)
            cdsAccounts.cancel();
        cdsAccounts.cancelUpdates();
    }
    // Whatever the outcome, the cursor returns to the row with the saved code; unlike reopen, this
    // search is case-sensitive.
    cdsAccounts.locate(QStringLiteral("AccountNo"), {code});
}

} // namespace nv
