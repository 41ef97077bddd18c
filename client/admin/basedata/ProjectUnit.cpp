/*
 * Value-list editor window. The constructor lays out a column of mutually exclusive list buttons
 * beside an editable grid bound to the given dataset. FormShow creates one button per row of the
 * heading query and presses the first. ButtonClick reloads the dataset with the pressed list's
 * rows, and acInsertExecute gives a new row the next ID and the pressed list as its PID. Each
 * button carries its list number as a dynamic property, which PressedNumber and ButtonClick read
 * back.
 */
#include "ProjectUnit.h"

#include "client/data/DataSetPool.h"
#include "client/data/DataSetScope.h"
#include "client/data/Dm.h"
#include "widgets/DBGridEh.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

constexpr int kButtonHeight = 32;
constexpr int kNameWidth = 500;
// The name of the dynamic property under which each button stores its list number.
const char* const kNumberProperty = "listNumber";

} // namespace

TFrmProject::TFrmProject(TData& data, const QString& tableName, const QString& headingQuery,
                         ClientDataSet& dataSet, QWidget* parent)
    : TSingleModelFrm(data, parent), m_tableName(tableName), m_headingQuery(headingQuery) {
    setObjectName(QStringLiteral("FrmProject"));
    setWindowTitle(QStringLiteral("选项设置"));
    setSizeGripEnabled(true);
    dsMast.setDataSet(&dataSet);

    // These base commands are hidden here.
    for (QAction* hidden : {acModify, acSearch, acAll, acPrint})
        hidden->setVisible(false);

    PanelButtons = new QWidget(ClientArea());
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    PanelButtons->setFixedWidth(170);
    m_buttonLayout = new QVBoxLayout(PanelButtons);
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setSpacing(2);
    // The stretch stays last; buttons are inserted before it at index count()-1, so they stack
    // from the top.
    m_buttonLayout->addStretch();
    m_group = new QButtonGroup(this);
    // Exclusive mode keeps at most one list button checked at a time.
    m_group->setExclusive(true);

    DBGridEh1 = new DBGridEh(ClientArea());
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(&dsMast);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->addColumn(QStringLiteral("Name"), QString(), kNameWidth);
    DBGridEh1->setFooterVisible(true);

    auto* row = new QHBoxLayout;
    row->addWidget(PanelButtons);
    row->addWidget(DBGridEh1, 1);
    ClientLayout()->addLayout(row);
    resize(760, 520);

    // Clicks run through runHandler instead of calling ButtonClick directly.
    connect(m_group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        runHandler([this, button] { ButtonClick(static_cast<QToolButton*>(button)); });
    });
}

int TFrmProject::PressedNumber() const {
    QAbstractButton* pressed = m_group->checkedButton();
    // With no checked button (before showing, or when the heading query returned no row), the
    // result is 0.
    return pressed ? pressed->property(kNumberProperty).toInt() : 0;
}

void TFrmProject::FormShow() {
    {
        // The inner block ends the wait cursor and lets the guard close Tmp before the first list
        // is loaded.
        WaitCursor wait;
        ClientDataSet& tmp = m_data.Tmp;
        ClosingGuard closing(tmp);
        reopenWith(tmp, m_headingQuery);
        for (tmp.first(); !tmp.eof(); tmp.next()) {
            auto* button = new QToolButton(PanelButtons);
            // Field 0 of a heading row is the list number and field 1 the title; the row (9994,
            // 部门) gives a button named btnList9994 with the caption 部门.
            button->setObjectName(QStringLiteral("btnList%1").arg(tmp.field(0).asInteger()));
            button->setText(tmp.field(1).asString());
            button->setProperty(kNumberProperty, int(tmp.field(0).asInteger()));
            button->setCheckable(true);
            button->setFixedHeight(kButtonHeight);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            m_group->addButton(button);
            m_buttonLayout->insertWidget(m_buttonLayout->count() - 1, button);
            m_buttons.append(button);
        }
    }
    if (!m_buttons.isEmpty()) {
        // setChecked does not emit buttonClicked, so the first list is loaded by calling
        // ButtonClick directly.
        m_buttons.first()->setChecked(true);
        ButtonClick(m_buttons.first());
    }
    TSingleModelFrm::FormShow();
}

void TFrmProject::ButtonClick(QToolButton* button) {
    // Only the pressed button is bold; all the others are reset to normal weight.
    for (QToolButton* other : m_buttons) {
        QFont font = other->font();
        font.setBold(other == button);
        other->setFont(font);
    }
    ClientDataSet* dataSet = MastDataSet();
    if (!dataSet)
        return;
    WaitCursor wait;
    dataSet->close();
    // For list 9994 and table zc_Project the statement is "select * from zc_Project where Flag = 0
    // and id <> 0 and pid = 9994 order by OrderIndex"; rows with a non-zero Flag or with id 0 are
    // never shown.
    dataSet->setCommandText(QStringLiteral(" select * from ") + m_tableName +
                            QStringLiteral(" where Flag = 0 and id <> 0 ") + QStringLiteral(" and pid = ") +
                            QString::number(button->property(kNumberProperty).toInt()) +
                            QStringLiteral(" order by OrderIndex "));
    dataSet->open();
    // The grid's only column takes the pressed button's caption as its title.
    DBGridEh1->setColumnTitle(0, button->text());
}

void TFrmProject::acInsertExecute() {
    TSingleModelFrm::acInsertExecute();
    ClientDataSet* dataSet = MastDataSet();
    // Defaults are set only when the base really put the dataset into Insert state.
    if (!dataSet || dataSet->state() != DataSetState::Insert)
        return;
    QVariant next;
    {
        PooledDataSet query(m_data);
        // The maximum is taken over the whole table, not only the pressed list, so IDs are unique
        // across all lists; a maximum of 57 gives 58.
        ClientDataSet& rows = query.open(QStringLiteral("select Max(ID)+1 from ") + m_tableName);
        if (!rows.isEmpty())
            next = rows.field(0).value();
    }
    // For an empty table Max(ID)+1 is null, and the ID becomes 1.
    dataSet->fieldByName(QStringLiteral("ID")).setValue(next.isNull() ? QVariant(1) : next);
    const int number = PressedNumber();
    // With no pressed list the new row gets PID 1.
    dataSet->fieldByName(QStringLiteral("PID")).setValue(number == 0 ? 1 : number);
}

} // namespace nv
