/*
 * A fixed-size dialog that edits the AccountName field of `accounts` through a bound edit. OK
 * refuses a blank name, then passes the data source's dataset to commitControls and accepts;
 * Cancel rejects without committing. When `accounts` or its dataset is null, OK only checks the
 * name before accepting. A DataSetError from the commit keeps the dialog open and shows the error.
 */
#include "EditZTUnit.h"

#include "Start.h"
#include "dataset/DataSource.h"
#include "widgets/DBEdit.h"
#include "widgets/FieldDataLink.h"
#include "widgets/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

TEditZTFrm::TEditZTFrm(DataSource* accounts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_accounts(accounts) {
    setObjectName(QStringLiteral("EditZTFrm"));
    setWindowTitle(QStringLiteral("修改帐套"));

    dbName = new DBEdit(this);
    dbName->setObjectName(QStringLiteral("dbName"));
    // The edit takes its data source and field before layout, so it is bound as soon as the dialog
    // shows.
    dbName->setDataSource(accounts);
    dbName->setDataField(QStringLiteral("AccountName"));
    dbName->setMinimumWidth(200);
    auto* field = new QHBoxLayout;
    field->addWidget(new QLabel(QStringLiteral("帐套名称"), this));
    field->addWidget(dbName);

    RzBitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    // OK is the default button, so Enter in the name edit confirms; Cancel does not become default
    // when it gets focus.
    RzBitBtn1->setDefault(true);
    RzBitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size, in line with the fixed-size window hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TEditZTFrm::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    dbName->setFocus();
    adjustSize();
    centreOnScreen(this);
}

void TEditZTFrm::RzBitBtn1Click() {
    // A name of only blanks counts as empty; focus returns to the edit so the user can retype.
    if (dbName->text().trimmed().isEmpty()) {
        showPlain(this, QStringLiteral("帐套名称不能为空"));
        dbName->setFocus();
        return;
    }
    try {
        if (ClientDataSet* dataSet = m_accounts ? m_accounts->dataSet() : nullptr)
            commitControls(*dataSet);
    } catch (const DataSetError& error) {
        showStandardError(this, error.message());
        return;
    }
    // Reached only after the commit succeeded or there was no dataset to commit.
    accept();
}

} // namespace nv
