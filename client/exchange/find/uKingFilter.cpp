/*
 * Implements the "万能过滤" component and its dialog. Binding a dataset with setDataSet saves the
 * dataset's record-filter handler and filtered flag and installs a test that reads the condition
 * lines kept in ConditionStore under the store key. Execute loads those lines into TKingFilter,
 * runs it modally and, on OK, lets confirm store the list and refilter. The dialog keeps each
 * condition as its line text in the list item's kLineRole data and draws it with a caption rebuilt
 * from that text. runFilter wires the component to a window's grid and dataset for one run.
 */
#include "uKingFilter.h"

#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace nv {

namespace {

// The role holding a list item's raw condition line; the item's visible text is only the caption
// made from it.
constexpr int kLineRole = Qt::UserRole;

QString linkWord(FilterLink link) {
    // Any link other than And is worded as "或者".
    return link == FilterLink::And ? QStringLiteral("并且") : QStringLiteral("或者");
}

} // namespace

// ---- The component ----------------------------------------------------------------------------------

TKingFilterDialog::TKingFilterDialog(QObject* parent) : QObject(parent) {}

// The filter stays in force on the dataset after the component is gone: the installed test reads the
// store, not the component.
TKingFilterDialog::~TKingFilterDialog() = default;

QString TKingFilterDialog::storeKey() const {
    // Empty when no dataset is bound.
    return m_dataSet ? conditionStoreKey(m_owner, *m_dataSet) : QString();
}

void TKingFilterDialog::release() {
    if (!m_dataSet)
        return;
    // The saved handler goes back before the flag, so refiltering under the restored flag uses the
    // dataset's own handler.
    m_dataSet->events().onFilterRecord = m_savedFilter;
    m_dataSet->setFiltered(m_savedFiltered);
    m_savedFilter = nullptr;
    m_dataSet = nullptr;
}

void TKingFilterDialog::setDataSet(ClientDataSet* dataSet) {
    // Rebinding the same dataset is a no-op, so the saved handler is never overwritten with this
    // component's own test.
    if (dataSet == m_dataSet)
        return;
    release();
    m_dataSet = dataSet;
    if (!m_dataSet)
        return;
    m_savedFilter = m_dataSet->events().onFilterRecord;
    m_savedFiltered = m_dataSet->filtered();
    // The key is fixed at binding time. Calling setOwnerName after setDataSet changes storeKey()
    // but not the installed test, so the owner must be set first, as runFilter does.
    const QString key = storeKey();
    m_dataSet->events().onFilterRecord = [key](ClientDataSet& record) {
        // The lines are read from the store on every call, so newly stored lines take effect at
        // the next refilter without reinstalling the test.
        return recordPassesConditions(record, ConditionStore::instance().lines(key));
    };
}

bool TKingFilterDialog::FilterRecord(ClientDataSet& dataSet) const {
    // Builds the key from the dataset it is given rather than the bound one.
    return recordPassesConditions(dataSet,
                                  ConditionStore::instance().lines(conditionStoreKey(m_owner, dataSet)));
}

void TKingFilterDialog::confirm(const QStringList& lines) {
    // The list is stored even when empty. An empty list then leaves the conditions in force and
    // the dataset's filter state as they are.
    ConditionStore::instance().store(storeKey(), lines);
    if (lines.isEmpty())
        return;
    m_conditions = lines;
    // With dfdOnlyBuildFilter the lines become the conditions but the dataset is not refiltered.
    if (Options & int(KingFilterOption::dfdOnlyBuildFilter))
        return;
    // Off and on again: every record is tested anew.
    m_dataSet->setFiltered(false);
    m_dataSet->setFiltered(true);
}

bool TKingFilterDialog::Execute(QWidget* parent) {
    if (!m_dataSet)
        throw DataSetError(QStringLiteral("未设置数据集!"));
    TKingFilter form(*this, parent);
    form.setLines(ConditionStore::instance().lines(storeKey()));
    // cbField was filled with its signals blocked, so the operators and value suggestions for the
    // first field are loaded here.
    form.cbFieldChange();
    if (form.exec() != QDialog::Accepted)
        return false;
    // Cancel returns before this, so the stored lines stay untouched.
    confirm(form.lines());
    return true;
}

// ---- The dialog --------------------------------------------------------------------------------------

TKingFilter::TKingFilter(TKingFilterDialog& owner, QWidget* parent) : QDialog(parent), m_owner(owner) {
    setObjectName(QStringLiteral("KingFilter"));
    setWindowTitle(owner.Title);

    cbLink = new QComboBox(this);
    cbLink->setObjectName(QStringLiteral("cbLink"));
    cbLink->addItems({QStringLiteral("并且"), QStringLiteral("或者")});
    cbField = new QComboBox(this);
    cbField->setObjectName(QStringLiteral("cbField"));
    cbOperator = new QComboBox(this);
    cbOperator->setObjectName(QStringLiteral("cbOperator"));
    cbValue = new QComboBox(this);
    cbValue->setObjectName(QStringLiteral("cbValue"));
    cbValue->setEditable(true);
    // Typed values stay in the edit text and are not added to the suggestion list.
    cbValue->setInsertPolicy(QComboBox::NoInsert);
    cbValue->setMinimumWidth(160);
    if (DBGridEh* grid = owner.DBGridEH()) {
        const QSignalBlocker quiet(cbField);
        for (int i = 0; i < grid->columnCount(); ++i) {
            // Columns without a field name cannot be filtered on and are left out.
            if (!grid->column(i).fieldName.isEmpty())
                cbField->addItem(grid->columnTitle(i), grid->column(i).fieldName);
        }
    }
    connect(cbField, &QComboBox::currentIndexChanged, this, [this] { cbFieldChange(); });

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("关系"), this), 0, 0);
    top->addWidget(new QLabel(QStringLiteral("条件项目"), this), 0, 1);
    top->addWidget(new QLabel(QStringLiteral("条件符号"), this), 0, 2);
    top->addWidget(new QLabel(QStringLiteral("条件值"), this), 0, 3);
    top->addWidget(cbLink, 1, 0);
    top->addWidget(cbField, 1, 1);
    top->addWidget(cbOperator, 1, 2);
    top->addWidget(cbValue, 1, 3);
    top->setColumnStretch(3, 1);

    auto* listBox = new QGroupBox(QStringLiteral("筛选条件(&T)"), this);
    auto* listLayout = new QVBoxLayout(listBox);
    lbConditions = new QListWidget(listBox);
    lbConditions->setObjectName(QStringLiteral("lbConditions"));
    listLayout->addWidget(lbConditions);
    connect(lbConditions, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { loadLine(lbConditions->row(item)); });

    auto* actions = new QGroupBox(QStringLiteral("操作"), this);
    auto* actionLayout = new QVBoxLayout(actions);
    // Builds each action button in the right-hand column; none is an auto-default, so Enter does
    // not press one.
    const auto button = [this, actionLayout](const char* caption, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        actionLayout->addWidget(b);
        return b;
    };
    btnAdd = button("添加条件", "btnAdd");
    btnDelete = button("删除条件", "btnDelete");
    btnOk = button("确    定", "btnOk");
    btnCancel = button("取    消", "btnCancel");
    btnClear = button("清除条件", "btnClear");
    btnReplace = button("替换条件", "btnReplace");
    actionLayout->addStretch();
    connect(btnAdd, &QPushButton::clicked, this, &TKingFilter::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TKingFilter::btnDeleteClick);
    connect(btnOk, &QPushButton::clicked, this, &TKingFilter::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnClear, &QPushButton::clicked, this, &TKingFilter::btnClearClick);
    connect(btnReplace, &QPushButton::clicked, this, &TKingFilter::btnReplaceClick);

    auto* middle = new QHBoxLayout;
    middle->addWidget(listBox, 1);
    middle->addWidget(actions);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    setFixedSize(QSize(560, 340));
}

QStringList TKingFilter::lines() const {
    QStringList result;
    for (int i = 0; i < lbConditions->count(); ++i)
        result.append(lbConditions->item(i)->data(kLineRole).toString());
    return result;
}

void TKingFilter::setLines(const QStringList& lines) {
    lbConditions->clear();
    for (const QString& line : lines)
        addLine(line);
}

QString TKingFilter::currentDefinition() const {
    ConditionLine line;
    // Index 1 of cbLink is "或者", index 0 "并且", matching the order the items were added.
    line.link = cbLink->currentIndex() == 1 ? FilterLink::Or : FilterLink::And;
    line.fieldName = cbField->currentData().toString();
    // With an empty operator list currentData() is invalid and toInt() gives 0.
    line.op = cbOperator->currentData().toInt();
    line.value = cbValue->currentText();
    return line.toText();
}

QString TKingFilter::lineCaption(const QString& text, bool first) const {
    const std::optional<ConditionLine> line = ConditionLine::parse(text);
    // A line that does not parse is shown as its raw text.
    if (!line)
        return text;
    QString label = line->fieldName;
    if (ClientDataSet* dataSet = m_owner.dataSet()) {
        if (const Field* field = dataSet->findField(line->fieldName))
            label = field->displayLabel();
    }
    // The label is chosen in order: the field name, then the field's display label, then the grid
    // column title. The grid title wins when the field is offered in cbField.
    if (const int index = cbField->findData(line->fieldName); index >= 0)
        label = cbField->itemText(index);
    // For example, a second line (Or, value 10) reads "或者 <column title> <operator caption> 10 ;",
    // and the first line drops "或者 ".
    QString caption = first ? QString() : linkWord(line->link) + QLatin1Char(' ');
    caption += label + QLatin1Char(' ') + filterOperatorCaption(line->op) + QLatin1Char(' ') + line->value +
               QStringLiteral(" ;");
    return caption;
}

void TKingFilter::refreshCaptions() {
    for (int i = 0; i < lbConditions->count(); ++i) {
        QListWidgetItem* item = lbConditions->item(i);
        // Captions are rebuilt for every row because deleting the first row gives the next one the
        // "first" form.
        item->setText(lineCaption(item->data(kLineRole).toString(), i == 0));
    }
}

void TKingFilter::addLine(const QString& line) {
    auto* item = new QListWidgetItem(lbConditions);
    item->setData(kLineRole, line);
    refreshCaptions();
}

void TKingFilter::cbFieldChange() {
    ClientDataSet* dataSet = m_owner.dataSet();
    const QString fieldName = cbField->currentData().toString();
    const Field* field = dataSet ? dataSet->findField(fieldName) : nullptr;
    cbOperator->clear();
    // Without a matching field no operators are offered and the operator box is disabled.
    const QList<int> offered = field ? operatorsOffered(field->dataType()) : QList<int>();
    for (const int code : offered)
        cbOperator->addItem(filterOperatorCaption(code), code);
    cbOperator->setEnabled(!offered.isEmpty());
    if (!offered.isEmpty())
        cbOperator->setCurrentIndex(0);

    // The typed value is kept across clear(), which would otherwise empty the edit text.
    const QString typed = cbValue->currentText();
    cbValue->clear();
    if (dataSet && field)
        cbValue->addItems(collectValueSuggestions(*dataSet, fieldName));
    cbValue->setEditText(typed);
}

void TKingFilter::btnAddClick() {
    addLine(currentDefinition());
    // The new line is selected, so an immediate Delete or Replace acts on it.
    lbConditions->setCurrentRow(lbConditions->count() - 1);
}

void TKingFilter::btnDeleteClick() {
    const int row = lbConditions->currentRow();
    if (row < 0)
        return;
    delete lbConditions->takeItem(row);
    refreshCaptions();
    // After a delete the selection moves to the last row (none when the list is empty).
    lbConditions->setCurrentRow(lbConditions->count() - 1);
}

void TKingFilter::btnReplaceClick() {
    const int row = lbConditions->currentRow();
    if (row >= 0)
        delete lbConditions->takeItem(row);
    btnAddClick();
}

void TKingFilter::btnClearClick() {
    lbConditions->clear();
}

void TKingFilter::btnOkClick() {
    // Only with an empty list does OK offer to add the top row. The dialog is accepted either way,
    // so answering no confirms an empty list.
    if (lbConditions->count() == 0 && askYesNo(this, QStringLiteral("是否将定义的条件添加至列表？"),
                                               QStringLiteral("提示"), MessageIcon::Question))
        addLine(currentDefinition());
    accept();
}

void TKingFilter::loadLine(int row) {
    if (row < 0 || row >= lbConditions->count())
        return;
    const std::optional<ConditionLine> line =
        ConditionLine::parse(lbConditions->item(row)->data(kLineRole).toString());
    if (!line)
        return;
    cbLink->setCurrentIndex(line->link == FilterLink::Or ? 1 : 0);
    // The field is set before the operator because changing cbField fires cbFieldChange, which
    // rebuilds cbOperator. A field that is not offered leaves both as they are.
    if (const int field = cbField->findData(line->fieldName); field >= 0)
        cbField->setCurrentIndex(field);
    if (const int op = cbOperator->findData(line->op); op >= 0)
        cbOperator->setCurrentIndex(op);
    // Set last, after cbFieldChange has reinstated whatever was typed.
    cbValue->setEditText(line->value);
}

void runFilter(QWidget* parent, ClientDataSet& dataSet, DBGridEh* grid, const QString& owner) {
    // Runs on the stack; the test it installs stays on the dataset after it is gone.
    TKingFilterDialog filter;
    filter.setOwnerName(owner);
    filter.setDataSet(&dataSet);
    filter.setDBGridEH(grid);
    filter.Execute(parent);
}

} // namespace nv
