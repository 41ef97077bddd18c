/*
 * Builds the login user editor on the AppUser data source and fills its group list each time it is
 * shown. FormShow asks HavePopedom about every group name so that only groups the editing user may
 * assign are offered, then lets the base editor load the record and selects its group;
 * dsOnNewRecord fills a new row's group and ID.
 */
#include "UserEdit.h"

#include "UserRules.h"
#include "client/data/Dm.h"
#include "client/data/SqlHelpers.h"
#include "widgets/DBComboBox.h"
#include "widgets/DBEdit.h"

#include <QGridLayout>
#include <QLabel>

namespace nv {

TfrmSysUserEdit::TfrmSysUserEdit(TData& data, const QString& userCode, qint64 userId, QWidget* parent)
    : TfrmComEdit(data, parent), m_userCode(userCode), m_userId(userId) {
    setObjectName(QStringLiteral("frmSysUserEdit"));
    DesignCaption = objectName(); // the mode word alone is the title

    // The base editor's key field is bound to the user code.
    RzDBEdit_ID->setDataSource(&data.sAppUser);
    RzDBEdit_ID->setDataField(QStringLiteral("uCode"));
    auto* caption = new QLabel(QStringLiteral("用户代码"), TabSheet_JBXX);
    caption->setBuddy(RzDBEdit_ID);
    TabSheetLayout()->addWidget(caption, 0, 0, Qt::AlignRight | Qt::AlignVCenter);

    RzDBEdit1 = new DBEdit(TabSheet_JBXX);
    RzDBEdit1->setObjectName(QStringLiteral("RzDBEdit1"));
    RzDBEdit1->setDataSource(&data.sAppUser);
    RzDBEdit1->setDataField(QStringLiteral("uName"));
    addField(QStringLiteral("用户名称"), RzDBEdit1);

    RzDBComboBox1 = new DBComboBox(TabSheet_JBXX);
    RzDBComboBox1->setObjectName(QStringLiteral("RzDBComboBox1"));
    RzDBComboBox1->setComboStyle(DBComboBox::Style::DropDownList);
    RzDBComboBox1->setDataSource(&data.sAppUser);
    RzDBComboBox1->setDataField(QStringLiteral("gName"));
    addField(QStringLiteral("组别"), RzDBComboBox1);
    TabSheetLayout()->setRowStretch(3, 1);
}

bool TfrmSysUserEdit::HavePopedom(const QString& group) {
    return nv::HavePopedom(m_data, m_userCode, m_userId, group);
}

void TfrmSysUserEdit::FormShow() {
    RequiredFields = QStringLiteral("gName");
    QStringList offered;
    {
        ClientDataSet& groups = m_data.Tmpl;
        groups.close();
        groups.setCommandText(QStringLiteral("select gName from AppUserGroup"));
        groups.open();
        QStringList names;
        // Reads every group name from the shared Tmpl data set, which is closed again once the
        // names are collected.
        for (groups.first(); !groups.eof(); groups.next())
            names.append(groups.fieldByName(QStringLiteral("gName")).asString());
        groups.close();
        // value(0) gives an empty name when there are no groups.
        m_defaultGroup = names.value(0);
        // Each name costs server queries in HavePopedom, except when the editing user is SYS.
        for (const QString& name : names)
            if (HavePopedom(name))
                offered.append(name);
    }
    RzDBComboBox1->clear();
    RzDBComboBox1->addItems(offered);
    TfrmComEdit::FormShow();
    const ClientDataSet* user = EditDataSet();
    const QString group = user ? user->fieldByName(QStringLiteral("gName")).asString() : QString();
    // findText gives -1 when the record's group is not among those offered, which leaves no item
    // selected.
    RzDBComboBox1->setCurrentIndex(RzDBComboBox1->findText(group));
    // This check ignores letter case, unlike the SYS shortcut in HavePopedom.
    if (user && isSysUserCode(user->fieldByName(QStringLiteral("uCode")).asString()))
        RzDBComboBox1->setEnabled(false);
}

void TfrmSysUserEdit::dsOnNewRecord(ClientDataSet& dataSet) {
    TfrmComEdit::dsOnNewRecord(dataSet);
    // After the base defaults, the group becomes the first group of the table.
    dataSet.fieldByName(QStringLiteral("gName")).setValue(m_defaultGroup);
    // The first user gets 1: max() of an empty table reads as 0 here.
    const qint64 last = QueryValue(m_data, QStringLiteral("select max(ID) from AppUser")).toLongLong();
    dataSet.fieldByName(QStringLiteral("ID")).setValue(last + 1);
}

} // namespace nv
