/*
 * Renames the current account record through a dialog with one DBEdit bound to the AccountName
 * field of the given data source, plus OK and Cancel buttons laid out by layOutSmallDialog. Only
 * OK is connected here. Its handler refuses a blank name; otherwise it passes the data source to
 * commitControlsAndAccept.
 */
#include "EditZTUnit.h"

#include "client/ui/DialogButtons.h"
#include "dataset/DataSource.h"
#include "widgets/DBEdit.h"
#include "widgets/FieldDataLink.h"
#include "widgets/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace nv {

TEditZTFrm::TEditZTFrm(DataSource* accounts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_accounts(accounts) {
    setObjectName(QStringLiteral("EditZTFrm"));
    setWindowTitle(QStringLiteral("修改帐套"));

    dbName = new DBEdit(this);
    dbName->setObjectName(QStringLiteral("dbName"));
    dbName->setDataSource(accounts);
    dbName->setDataField(QStringLiteral("AccountName"));
    dbName->setMinimumWidth(200);
    auto* field = new QHBoxLayout;
    field->addWidget(new QLabel(QStringLiteral("帐套名称"), this));
    field->addWidget(dbName);

    const DialogButtons buttons = layOutSmallDialog(this, field, {QStringLiteral("确定"), "RzBitBtn1"},
                                                    {QStringLiteral("取消"), "RzBitBtn2"});
    RzBitBtn1 = buttons.ok;
    RzBitBtn2 = buttons.cancel;
    connect(RzBitBtn1, &QPushButton::clicked, this, &TEditZTFrm::RzBitBtn1Click);
    dbName->setFocus();
}

void TEditZTFrm::RzBitBtn1Click() {
    // The name is trimmed first, so a name of only spaces counts as empty. The dialog then stays
    // open with focus back in the edit.
    if (dbName->text().trimmed().isEmpty()) {
        showPlain(this, QStringLiteral("帐套名称不能为空"));
        dbName->setFocus();
        return;
    }
    commitControlsAndAccept(this, m_accounts);
}

} // namespace nv
