/*
 * Implements the "万能查找" dialog, which edits a search over a grid's columns and hands it to
 * findRecord on the grid's dataset. Each combo entry shows a column title and carries its field
 * name as item data. search reads the box, the column and the two check boxes into FindOptions. "查
 * 找" searches and closes on a hit. "下一个" and Enter in the search box share the same search.
 * runFind opens it modally with empty text on the first column.
 */
#include "FindPublic.h"

#include "dataset/ClientDataSet.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace nv {

TfrmFindPublic::TfrmFindPublic(DBGridEh& grid, ClientDataSet& dataSet, const QString& text, int columnIndex,
                               QWidget* parent)
    : QDialog(parent), m_grid(grid), m_dataSet(dataSet) {
    setObjectName(QStringLiteral("frmFindPublic"));
    setWindowTitle(QStringLiteral("万能查找"));

    auto* fields = new QGridLayout;
    edtFind = new QLineEdit(text, this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->installEventFilter(this);
    cbFields = new QComboBox(this);
    cbFields->setObjectName(QStringLiteral("cbFields"));
    // The item data is the column's field name; search passes that, not the title, to findRecord.
    for (int i = 0; i < grid.columnCount(); ++i)
        cbFields->addItem(grid.columnTitle(i), grid.column(i).fieldName);
    // An out-of-range index keeps the combo's default (the first column, when there are any).
    if (columnIndex >= 0 && columnIndex < cbFields->count())
        cbFields->setCurrentIndex(columnIndex);
    fields->addWidget(new QLabel(QStringLiteral("查找内容："), this), 0, 0);
    fields->addWidget(edtFind, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("查找字段："), this), 1, 0);
    fields->addWidget(cbFields, 1, 1);

    auto* direction = new QGroupBox(QStringLiteral("搜索方向："), this);
    auto* directionLayout = new QHBoxLayout(direction);
    rbAll = new QRadioButton(QStringLiteral("全部数据"), direction);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    // With "全部数据" checked, "查  找" starts at the first record; only "当前行向下" starts after the
    // current one.
    rbAll->setChecked(true);
    rbDown = new QRadioButton(QStringLiteral("当前行向下"), direction);
    rbDown->setObjectName(QStringLiteral("rbDown"));
    directionLayout->addWidget(rbAll);
    directionLayout->addWidget(rbDown);
    fields->addWidget(direction, 2, 0, 1, 2);

    cbWholeWord = new QCheckBox(QStringLiteral("全字匹配"), this);
    cbWholeWord->setObjectName(QStringLiteral("cbWholeWord"));
    cbCase = new QCheckBox(QStringLiteral("区分大小写"), this);
    cbCase->setObjectName(QStringLiteral("cbCase"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(cbWholeWord);
    checks->addWidget(cbCase);
    checks->addStretch();
    fields->addLayout(checks, 3, 0, 1, 2);

    btnFind = new QPushButton(QStringLiteral("查  找(&F)"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnNext = new QPushButton(QStringLiteral("下一个(&D)"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnCancel = new QPushButton(QStringLiteral("取  消(&F)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // No button is an auto-default, so Enter in the search box is left to eventFilter instead of
    // pressing a button.
    for (QPushButton* button : {btnFind, btnNext, btnCancel})
        button->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnFind);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    connect(btnFind, &QPushButton::clicked, this, &TfrmFindPublic::btnFindClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmFindPublic::btnNextClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    // Fixed size: the layout's preferred size, widened to at least 400 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));
}

bool TfrmFindPublic::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtFind && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // An empty box searches nothing, but Enter is still consumed so it goes no further.
            if (!edtFind->text().isEmpty())
                btnFindClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmFindPublic::search(bool fromNext) {
    const QString text = edtFind->text();
    // No selected column (an empty grid) also means no search and no message.
    if (text.isEmpty() || cbFields->currentIndex() < 0)
        return false;
    // The aggregate order follows FindOptions: wholeWord first, then caseSensitive.
    const FindOptions options{cbWholeWord->isChecked(), cbCase->isChecked()};
    if (findRecord(m_dataSet, cbFields->currentData().toString(), text, options, fromNext))
        return true;
    showInformation(this, QStringLiteral("数据没找到，请重新输入条件!"));
    return false;
}

void TfrmFindPublic::btnFindClick() {
    // The dialog is accepted only on a hit; a miss leaves it open after the message from search.
    if (search(rbDown->isChecked()))
        accept();
}

void TfrmFindPublic::btnNextClick() {
    // Always starts after the current record, so repeated clicks step through the matches one by
    // one. After the last match, the message shows and the dataset goes back to the current
    // record.
    search(true);
}

void runFind(QWidget* parent, ClientDataSet& dataSet, DBGridEh* grid) {
    // Without a grid or with an inactive dataset, no dialog is shown.
    if (!grid || !dataSet.active())
        return;
    // The dialog lives on the stack only for the modal exec.
    TfrmFindPublic form(*grid, dataSet, QString(), 0, parent);
    form.exec();
}

} // namespace nv
