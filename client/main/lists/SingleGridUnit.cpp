/*
 * Adds to the single-table window a tab control at its foot. The list page holds the grid on
 * dsMast, and the detail page is a four-column grid of label/control pairs that subclasses fill
 * through addDetail. A grid double-click, insert, modify and FormShow all switch to the detail
 * page. Clicking a grid title sorts by that column.
 */
#include "SingleGridUnit.h"

#include "client/ui/SortByColumn.h"
#include "widgets/DBGridEh.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace nv {

TFrmSingleGrid::TFrmSingleGrid(TData& data, QWidget* parent) : TSingleModelFrm(data, parent) {
    setObjectName(QStringLiteral("FrmSingleGrid"));
    PageControl1 = new QTabWidget(ClientArea());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    // The pages are created without a parent; addTab reparents them into the tab control.
    TabSheetList = new QWidget;
    TabSheetList->setObjectName(QStringLiteral("TabSheetList"));
    TabSheetDetail = new QWidget;
    TabSheetDetail->setObjectName(QStringLiteral("TabSheetDetail"));
    PageControl1->addTab(TabSheetList, QStringLiteral("列表"));
    PageControl1->addTab(TabSheetDetail, QStringLiteral("详细资料"));
    ClientLayout()->addWidget(PageControl1);

    DBGridEh1 = new DBGridEh(TabSheetList);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(&dsMast);
    DBGridEh1->setRowSelect(true);
    auto* listLayout = new QVBoxLayout(TabSheetList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(DBGridEh1);

    auto* detailOuter = new QVBoxLayout(TabSheetDetail);
    detailOuter->setContentsMargins(24, 20, 24, 20);
    m_detailLayout = new QGridLayout;
    m_detailLayout->setHorizontalSpacing(10);
    m_detailLayout->setVerticalSpacing(10);
    // Columns 1 and 3 hold the controls: they take the spare width and keep at least 200 pixels
    // each. The label columns 0 and 2 get no stretch.
    m_detailLayout->setColumnStretch(1, 1);
    m_detailLayout->setColumnStretch(3, 1);
    m_detailLayout->setColumnMinimumWidth(1, 200);
    m_detailLayout->setColumnMinimumWidth(3, 200);
    detailOuter->addLayout(m_detailLayout);
    detailOuter->addStretch();

    connect(DBGridEh1, &DBGridEh::dblClicked, this, [this] { runHandler([this] { DBGridEh1DblClick(); }); });
    connect(DBGridEh1, &DBGridEh::titleClicked, this,
            [this](int column) { runHandler([this, column] { SortByColumn(*DBGridEh1, column); }); });
}

QLabel* TFrmSingleGrid::addDetail(int row, int pair, const QString& label, QWidget* control, bool wholeRow) {
    auto* caption = new QLabel(label, TabSheetDetail);
    // The buddy makes the label's mnemonic put the focus on the control.
    caption->setBuddy(control);
    // With pair 1, the label goes in column 2 and the control in column 3. A whole-row control at
    // pair 0 spans columns 1 to 3, and its label aligns to the top instead of the middle.
    const int column = pair * 2;
    m_detailLayout->addWidget(caption, row, column,
                              Qt::AlignRight | (wholeRow ? Qt::AlignTop : Qt::AlignVCenter));
    m_detailLayout->addWidget(control, row, column + 1, 1, wholeRow ? 3 : 1);
    return caption;
}

void TFrmSingleGrid::ShowDetailPage() {
    PageControl1->setCurrentWidget(TabSheetDetail);
}

void TFrmSingleGrid::ShowListPage() {
    PageControl1->setCurrentWidget(TabSheetList);
}

void TFrmSingleGrid::FormShow() {
    ShowDetailPage();
    // The titles are centred and act as buttons; clicking one sorts and marks the column.
    DBGridEh1->setTitleAlignment(Qt::AlignCenter);
    TSingleModelFrm::FormShow();
}

void TFrmSingleGrid::acInsertExecute() {
    // The base insert runs first because SetDateFieldsToday acts only while the dataset is in
    // insert state. When there is no master dataset, the date step is skipped.
    TSingleModelFrm::acInsertExecute();
    ShowDetailPage();
    if (ClientDataSet* dataSet = MastDataSet())
        SetDateFieldsToday(*dataSet, QDate::currentDate());
}

void TFrmSingleGrid::acModifyExecute() {
    ShowDetailPage();
}

void TFrmSingleGrid::DBGridEh1DblClick() {
    ShowDetailPage();
}

} // namespace nv
