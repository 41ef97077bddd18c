/*
 * Implements the create dialog for a new account set. Three DBEdits are bound to AccountNo,
 * AccountName and CompanyName of the given data source, with a red hint beside the code. When
 * Create is pressed, refusal checks the entries and returns the first problem together with the
 * control to fix. Only an empty reason lets commitControlsAndAccept run. The existing codes are
 * copied at construction and are not refreshed while the dialog is open.
 */
#include "NewZTUnit.h"

#include "client/session/AccountCode.h"
#include "client/ui/DialogButtons.h"
#include "dataset/DataSource.h"
#include "widgets/DBEdit.h"
#include "widgets/FieldDataLink.h"
#include "widgets/MessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace nv {

namespace {

// The edit's object name and bound field are set from the two strings, and its width is fixed at a
// minimum of 180 so the three edits line up.
DBEdit* boundEdit(QWidget* parent, const char* name, DataSource* source, const char* field) {
    auto* edit = new DBEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDataSource(source);
    edit->setDataField(QLatin1String(field));
    edit->setMinimumWidth(180);
    return edit;
}

} // namespace

TNewZTFrm::TNewZTFrm(DataSource* accounts, QStringList existingCodes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_accounts(accounts), m_existingCodes(std::move(existingCodes)) {
    setObjectName(QStringLiteral("NewZTFrm"));
    setWindowTitle(QStringLiteral("新建帐套"));

    dbNo = boundEdit(this, "dbNo", accounts, "AccountNo");
    dbName = boundEdit(this, "dbName", accounts, "AccountName");
    dbCompany = boundEdit(this, "dbCompany", accounts, "CompanyName");
    auto* hint = new QLabel(QStringLiteral("（字母或数字）"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setStyleSheet(QStringLiteral("color: red;"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("帐套代码"), this), 0, 0);
    fields->addWidget(dbNo, 0, 1);
    fields->addWidget(hint, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("帐套名称"), this), 1, 0);
    fields->addWidget(dbName, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("单位名称"), this), 2, 0);
    fields->addWidget(dbCompany, 2, 1);

    const DialogButtons buttons = layOutSmallDialog(this, fields, {QStringLiteral("创建"), "RzBitBtn1"},
                                                    {QStringLiteral("取消"), "RzBitBtn2"});
    RzBitBtn1 = buttons.ok;
    RzBitBtn2 = buttons.cancel;
    connect(RzBitBtn1, &QPushButton::clicked, this, &TNewZTFrm::RzBitBtn1Click);
    dbNo->setFocus();
}

// The checks run in a fixed order: empty code, blank name, invalid characters or length, then
// duplicate code. control is preset to dbNo, so every code refusal focuses the code edit, and only
// the name check moves it.
QString TNewZTFrm::refusal(QWidget*& control) const {
    const QString code = dbNo->text();
    control = dbNo;
    // The code is not trimmed, unlike the name. A code of spaces gets past this check and is
    // refused by isValidAccountCode.
    if (code.isEmpty())
        return QStringLiteral("帐套代码不能为空");
    if (dbName->text().trimmed().isEmpty()) {
        control = dbName;
        return QStringLiteral("帐套名称不能为空");
    }
    // The code names the account set's folder on the server.
    if (!isValidAccountCode(code))
        return QStringLiteral("帐套代码只能由英文字母或数字组成，最长%1个字符！").arg(kMaxAccountCodeLength);
    // For example, typing "ab1" when "AB1" exists is refused, and the message quotes the stored
    // spelling "AB1".
    for (const QString& existing : m_existingCodes)
        if (existing.compare(code, Qt::CaseInsensitive) == 0)
            return QStringLiteral("帐套代码“%1”已存在，请换一个帐套代码！").arg(existing);
    return QString();
}

void TNewZTFrm::RzBitBtn1Click() {
    QWidget* control = nullptr;
    const QString reason = refusal(control);
    if (!reason.isEmpty()) {
        showPlain(this, reason);
        // control is never null here, because refusal assigns it before any return.
        control->setFocus();
        return;
    }
    commitControlsAndAccept(this, m_accounts);
}

} // namespace nv
