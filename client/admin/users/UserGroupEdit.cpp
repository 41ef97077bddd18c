/*
 * Builds the user group editor on the AppUserGroup data source: the key field edits the group
 * name, and a lookup drop-down stores the department ID while showing its name from the department
 * list.
 */
#include "UserGroupEdit.h"

#include "client/data/Dm.h"
#include "widgets/DBEdit.h"
#include "widgets/DBLookupComboBox.h"
#include "wire/WireError.h"

#include <QGridLayout>
#include <QLabel>

namespace nv {

TfrmUserGroupEdit::TfrmUserGroupEdit(TData& data, QWidget* parent) : TfrmComEdit(data, parent) {
    setObjectName(QStringLiteral("frmUserGroupEdit"));
    DesignCaption = QStringLiteral("用户组别");

    RzDBEdit_ID->setDataSource(&data.sAppUserGroup);
    RzDBEdit_ID->setDataField(QStringLiteral("gName"));
    auto* caption = new QLabel(QStringLiteral("用户组别"), TabSheet_JBXX);
    caption->setBuddy(RzDBEdit_ID);
    TabSheetLayout()->addWidget(caption, 0, 0, Qt::AlignRight | Qt::AlignVCenter);

    RzDBLookupComboBox1 = new DBLookupComboBox(TabSheet_JBXX);
    RzDBLookupComboBox1->setObjectName(QStringLiteral("RzDBLookupComboBox1"));
    RzDBLookupComboBox1->setDataSource(&data.sAppUserGroup);
    RzDBLookupComboBox1->setDataField(QStringLiteral("bmid"));
    RzDBLookupComboBox1->setListSource(&data.sBm);
    RzDBLookupComboBox1->setKeyField(QStringLiteral("ID"));
    RzDBLookupComboBox1->setListField(QStringLiteral("MC"));
    addField(QStringLiteral("所属部门"), RzDBLookupComboBox1);
    TabSheetLayout()->setRowStretch(2, 1);
}

void TfrmUserGroupEdit::FormShow() {
    // Both the group name and the department must be filled.
    RequiredFields = QStringLiteral("gName;bmid");
    TfrmComEdit::FormShow();
    // The department list feeds the drop-down.
    if (!m_data.Bm.active())
        m_data.Bm.open();
}

void TfrmUserGroupEdit::btnOk_NewClick() {
    TfrmComEdit::btnOk_NewClick();
    // Only an accepted save reads AppUserGroup again; otherwise the open list is left as it was.
    if (result() != QDialog::Accepted)
        return;
    m_data.AppUserGroup.close();
    m_data.AppUserGroup.open();
}

} // namespace nv
