#include "ComEdit.h"

#include "client/data/ClientError.h"
#include "client/data/DataSetEventsSaver.h"
#include "client/data/DataSetPool.h"
#include "client/data/Dm.h"
#include "client/data/SqlHelpers.h"
#include "client/session/windows/Start.h"
#include "client/ui/WindowPlacement.h"
#include "dataset/DataSource.h"
#include "dataset/DisplayFormat.h"
#include "widgets/DBEdit.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBMemo.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"
#include "wire/WireError.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace nv {

namespace {

const QString kAddCaption = QStringLiteral("基础资料增加");
const QString kModifyCaption = QStringLiteral("基础资料修改");
/// The numbering query; the table name follows.
const QString kNextIdSql = QStringLiteral("select iif(isnull(max(ID)), 1, max(ID)+1) from ");
/// The flat single-line frame the dialog gives its data-aware edits.
const QString kFlatFrame = QStringLiteral("QLineEdit { border: 1px solid #7f9db9; }");

bool isEditing(const ClientDataSet& dataSet) {
    return dataSet.state() == DataSetState::Edit || dataSet.state() == DataSetState::Insert;
}

/// A required field that counts as not entered: empty text, a number equal to 0 (null numbers have
/// been made 0 before), a date that is null. Other types are always entered.
bool isNotEntered(const Field& field) {
    if (field.isNumeric())
        return field.asFloat() == 0;
    switch (field.dataType()) {
    case FieldType::Text:
        return field.asString().isEmpty();
    case FieldType::Date:
    case FieldType::DateTime:
        return field.isNull();
    default:
        return false;
    }
}

/// The number in a formatted text: its digits and decimal point, with the sign of `value`. A display
/// format may carry literal text (a currency sign) that the field would not take back.
QString numberPart(const QString& formatted, double value) {
    QString number;
    for (const QChar c : formatted)
        if (c.isDigit() || c == QLatin1Char('.'))
            number.append(c);
    if (value < 0 && !number.isEmpty())
        number.prepend(QLatin1Char('-'));
    return number;
}

/// Controls that use Enter themselves: buttons press on it, multi-line texts and lists take it.
bool keepsEnter(const QWidget* focus) {
    return qobject_cast<const QPushButton*>(focus) || qobject_cast<const QPlainTextEdit*>(focus) ||
           qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QAbstractItemView*>(focus);
}

/// Keys with Ctrl that keep their editing meaning although the form takes every other Ctrl key.
bool isEditingShortcut(const QKeyEvent& event) {
    for (const QKeySequence::StandardKey key :
         {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::SelectAll})
        if (event.matches(key))
            return true;
    return false;
}

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

/// The editor's hold on the edited dataset: its own handlers are saved and the editor's installed for
/// the lifetime of this object; the destructor gives them back and removes the data-change handler.
class TfrmComEdit::Takeover {
public:
    Takeover(TfrmComEdit& editor, ClientDataSet& dataSet, DataSource* source) : m_dataSet(dataSet) {
        SaveEvents(dataSet, m_saved);
        DataSetEvents& events = dataSet.events();
        events.onNewRecord = [&editor](ClientDataSet& d) { editor.dsOnNewRecord(d); };
        events.afterInsert = [&editor](ClientDataSet& d) { editor.dsAfterInsert(d); };
        events.beforeEdit = [&editor](ClientDataSet& d) { editor.dsBeforeEdit(d); };
        events.beforePost = [&editor](ClientDataSet& d) { editor.dsBeforePost(d); };
        events.afterPost = [&editor](ClientDataSet& d) { editor.dsAfterPost(d); };
        events.beforeScroll = [&editor](ClientDataSet& d) { editor.dsBeforeScroll(d); };
        events.afterScroll = [&editor](ClientDataSet& d) { editor.dsAfterScroll(d); };
        if (source)
            m_dataChange = QObject::connect(source, &DataSource::dataChanged, &editor,
                                            [&editor](const Field* field) { editor.sDataChange(field); });
    }
    ~Takeover() {
        RestoreEvents(m_dataSet, m_saved);
        QObject::disconnect(m_dataChange);
    }
    Takeover(const Takeover&) = delete;
    Takeover& operator=(const Takeover&) = delete;

private:
    ClientDataSet& m_dataSet;
    DataSetEvents m_saved;
    QMetaObject::Connection m_dataChange;
};

TfrmComEdit::TfrmComEdit(TData& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_data(data) {
    setObjectName(QStringLiteral("frmComEdit"));

    // Created in the order the controls are declared.
    RzPanelClient = new QWidget(this);
    RzPanelClient->setObjectName(QStringLiteral("RzPanelClient"));
    RzPanelLeft = new QWidget(this);
    RzPanelLeft->setObjectName(QStringLiteral("RzPanelLeft"));
    btnPrior_New = makeButton(QStringLiteral("前一(&B)"), "btnPrior_New", RzPanelLeft);
    btnNext_New = makeButton(QStringLiteral("后一(&N)"), "btnNext_New", RzPanelLeft);
    btnInsert_New = makeButton(QStringLiteral("新增(&A)"), "btnInsert_New", RzPanelLeft);
    btnInsert_New->setVisible(false);
    RzPageClient = new QTabWidget(RzPanelClient);
    RzPageClient->setObjectName(QStringLiteral("RzPageClient"));
    // The page tabs are not a stop of Enter or Tab: the first field control is.
    RzPageClient->setFocusPolicy(Qt::NoFocus);
    RzPageClient->tabBar()->setFocusPolicy(Qt::NoFocus);
    TabSheet_JBXX = new QWidget;
    TabSheet_JBXX->setObjectName(QStringLiteral("TabSheet_JBXX"));
    RzPageClient->addTab(TabSheet_JBXX, QStringLiteral("基本信息"));
    RzDBEdit_ID = new DBEdit(TabSheet_JBXX);
    RzDBEdit_ID->setObjectName(QStringLiteral("RzDBEdit_ID"));
    btnOk_New = makeButton(QStringLiteral("确定(&O)"), "btnOk_New", RzPanelLeft);
    btnOk_New->setDefault(true);
    btnCancel_New = makeButton(QStringLiteral("取消(&C)"), "btnCancel_New", RzPanelLeft);

    m_sheetLayout = new QGridLayout(TabSheet_JBXX);
    m_sheetLayout->setContentsMargins(16, 14, 16, 14);
    m_sheetLayout->setHorizontalSpacing(8);
    m_sheetLayout->setVerticalSpacing(8);
    m_sheetLayout->addWidget(RzDBEdit_ID, m_sheetRows++, 1);

    auto* clientLayout = new QVBoxLayout(RzPanelClient);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(RzPageClient);

    auto* buttons = new QVBoxLayout(RzPanelLeft);
    buttons->setContentsMargins(0, 22, 0, 0);
    buttons->setSpacing(6);
    buttons->addWidget(btnOk_New);
    buttons->addWidget(btnCancel_New);
    buttons->addSpacing(18);
    buttons->addWidget(btnInsert_New);
    buttons->addWidget(btnPrior_New);
    buttons->addWidget(btnNext_New);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(RzPanelClient, 1);
    layout->addWidget(RzPanelLeft);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const auto handle = [this](void (TfrmComEdit::*handler)()) {
        return [this, handler] { runHandler([this, handler] { (this->*handler)(); }); };
    };
    connect(btnPrior_New, &QPushButton::clicked, this, handle(&TfrmComEdit::btnPrior_NewClick));
    connect(btnNext_New, &QPushButton::clicked, this, handle(&TfrmComEdit::btnNext_NewClick));
    connect(btnInsert_New, &QPushButton::clicked, this, handle(&TfrmComEdit::btnInsert_NewClick));
    connect(btnOk_New, &QPushButton::clicked, this, handle(&TfrmComEdit::btnOk_NewClick));
    connect(btnCancel_New, &QPushButton::clicked, this, handle(&TfrmComEdit::btnCancel_NewClick));

    // The form sees keys before its controls (FormKeyDown).
    qApp->installEventFilter(this);
}

TfrmComEdit::~TfrmComEdit() = default;

void TfrmComEdit::addField(const QString& label, QWidget* control) {
    auto* caption = new QLabel(label, TabSheet_JBXX);
    caption->setBuddy(control);
    m_sheetLayout->addWidget(caption, m_sheetRows, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_sheetLayout->addWidget(control, m_sheetRows, 1);
    ++m_sheetRows;
}

void TfrmComEdit::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const PostAborted&) {
        // The check that refused the post has told the user already.
    } catch (const wire::RemoteError& error) {
        showStandardError(this, error.message());
    } catch (const DataSetError& error) {
        showStandardError(this, error.message());
    } catch (const ClientError& error) {
        showStandardError(this, error.message());
    }
}

ClientDataSet& TfrmComEdit::editedDataSet() const {
    if (!m_dataSet)
        throw ClientError(QStringLiteral("编辑窗口尚未打开数据集。"));
    return *m_dataSet;
}

bool TfrmComEdit::isNewMode() const {
    return EditMode == QLatin1String("A") || EditMode == QLatin1String("I");
}

void TfrmComEdit::startNewRecord() {
    if (EditMode == QLatin1String("A"))
        editedDataSet().append();
    else
        editedDataSet().insert();
}

// ---- Opening and closing ----------------------------------------------------------------------------

void TfrmComEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous() || m_takeover)
        return;
    adjustSize();
    centreOnScreen(this);
    runHandler([this] { FormShow(); });
}

void TfrmComEdit::FormShow() {
    WaitCursor wait;
    // 1. The dialog's flat framed look for its data-aware edits.
    for (DBEdit* edit : findChildren<DBEdit*>())
        edit->setStyleSheet(kFlatFrame);

    // 2. The edited dataset, opened if it is closed.
    if (!m_editSource)
        m_editSource = RzDBEdit_ID->dataSource();
    if (!m_editSource || !m_editSource->dataSet())
        throw ClientError(QStringLiteral("编辑窗口没有要编辑的数据集。"));
    ClientDataSet& dataSet = *m_editSource->dataSet();
    if (!dataSet.active())
        dataSet.open();
    m_dataSet = &dataSet;

    // 3. One snapshot slot per field.
    m_oldValues = QVector<QVariant>(dataSet.fieldCount());

    // 4. Names compare in upper case, each followed by ";".
    RequiredFields = RequiredFields.toUpper();
    if (!RequiredFields.isEmpty())
        RequiredFields.append(QLatin1Char(';'));

    // 5. The caption.
    const QString word = !FormCaption.isEmpty() ? FormCaption : (isNewMode() ? kAddCaption : kModifyCaption);
    const QString design = DesignCaption.isEmpty() ? objectName() : DesignCaption;
    setWindowTitle(design != objectName() ? design + word : word);

    // 6. The new record, created while the dataset's own handlers are still in place.
    btnInsert_New->setVisible(isNewMode());
    if (isNewMode())
        startNewRecord();

    // 7. The editor's handlers.
    m_takeover.reset();
    m_takeover = std::make_unique<Takeover>(*this, dataSet, m_editSource);

    // 8. The new record gets the editor's defaults, since its own new-record event was not ours.
    if (isNewMode())
        dsOnNewRecord(dataSet);

    // 9. Without a visible ID edit, the first control of the walk order starts.
    focusIdEdit();
    if (!focusWidget() || !focusWidget()->isVisibleTo(this)) {
        for (QWidget* w : walkOrder())
            if (w->isVisibleTo(this) && w->isEnabled()) {
                w->setFocus();
                break;
            }
    }
    RzPageClient->setCurrentIndex(0);
}

void TfrmComEdit::FormClose() {
    m_takeover.reset();
}

void TfrmComEdit::done(int result) {
    runHandler([this] { FormClose(); });
    // Given back even if a descendant's FormClose did not reach the base one.
    m_takeover.reset();
    QDialog::done(result);
}

void TfrmComEdit::focusIdEdit() {
    if (RzDBEdit_ID->isVisibleTo(this) && RzDBEdit_ID->isEnabled())
        RzDBEdit_ID->setFocus();
}

QList<QWidget*> TfrmComEdit::walkOrder() {
    const QList<QWidget*> buttons{btnOk_New, btnCancel_New, btnInsert_New, btnPrior_New, btnNext_New};
    QList<QWidget*> order;
    // Parts of a compound control (the line of an editable combo box) pass their focus on to it.
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->window() == this &&
            !buttons.contains(w))
            order.append(w);
    return order + buttons;
}

bool TfrmComEdit::focusNextPrevChild(bool next) {
    const QList<QWidget*> order = walkOrder();
    const qsizetype at = order.indexOf(focusWidget());
    if (at < 0)
        return QDialog::focusNextPrevChild(next);
    for (qsizetype step = 1; step < order.size(); ++step) {
        QWidget* candidate = order[(at + (next ? step : order.size() - step)) % order.size()];
        if (candidate->isVisibleTo(this) && candidate->isEnabled()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

// ---- Buttons ----------------------------------------------------------------------------------------

void TfrmComEdit::btnInsert_NewClick() {
    SaveRecord(1);
}

void TfrmComEdit::btnOk_NewClick() {
    SaveRecord(0);
}

void TfrmComEdit::btnCancel_NewClick() {
    if (m_dataSet && m_dataSet->active()) {
        m_dataSet->cancel();
        if (m_dataSet->changeCount() > 0)
            m_dataSet->cancelUpdates();
    }
    reject();
}

bool TfrmComEdit::isDuplicate() {
    SetDuplicateValue();
    const qsizetype bar = DuplicateCheck.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return false;
    bool found = false;
    {
        PooledDataSet query(m_data);
        found = !query.open(DuplicateCheck.mid(bar + 1)).isEmpty();
    }
    if (found)
        showWarning(this, DuplicateCheck.left(bar) + QStringLiteral("不能重复，请重新输入！"));
    return found;
}

bool TfrmComEdit::applyPending(ClientDataSet& dataSet) {
    const int failed = dataSet.applyUpdates(0);
    dsAfterApplyUpdates(dataSet);
    return failed == 0;
}

bool TfrmComEdit::SaveRecord(int action) {
    ClientDataSet& dataSet = editedDataSet();
    if (dataSet.state() == DataSetState::Insert && isDuplicate())
        return false;
    WaitCursor wait;
    if (isEditing(dataSet))
        dataSet.post();
    // Rows the server refused stay pending; the dataset's reconcile handling has told the user.
    if (dataSet.changeCount() > 0 && !applyPending(dataSet))
        return false;
    MyAfterApplyUpdates();
    if (action == 1) {
        startNewRecord();
        RzPageClient->setCurrentIndex(0);
        focusIdEdit();
    }
    wait.restore();
    if (action == 0)
        accept();
    return true;
}

bool TfrmComEdit::SavePending() {
    ClientDataSet& dataSet = editedDataSet();
    if (isEditing(dataSet))
        dataSet.post();
    if (dataSet.changeCount() == 0)
        return true;
    switch (askYesNoCancel(this, QStringLiteral("是否保存对当前资料的修改?"), QStringLiteral("资料保存"))) {
    case MessageResult::Yes:
        if (isEditing(dataSet))
            dataSet.post();
        if (!applyPending(dataSet))
            return false;
        MyAfterApplyUpdates();
        return true;
    case MessageResult::No:
        dataSet.cancelUpdates();
        return true;
    default:
        return false;
    }
}

void TfrmComEdit::btnPrior_NewClick() {
    if (!SavePending())
        return;
    ClientDataSet& dataSet = editedDataSet();
    dataSet.prior();
    btnPrior_New->setEnabled(!dataSet.bof());
    btnNext_New->setEnabled(true);
}

void TfrmComEdit::btnNext_NewClick() {
    if (!SavePending())
        return;
    ClientDataSet& dataSet = editedDataSet();
    dataSet.next();
    btnPrior_New->setEnabled(true);
    btnNext_New->setEnabled(!dataSet.eof());
}

// ---- Keys -------------------------------------------------------------------------------------------

bool TfrmComEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !isVisible())
        return false;
    // Seen once, at the control that has the focus, before that control; keys of other windows
    // (message boxes, drop-down lists) are theirs.
    QWidget* focus = QApplication::focusWidget();
    if (watched != (focus ? static_cast<QObject*>(focus) : this))
        return false;
    if (focus && focus->window() != this)
        return false;
    return FormKeyDown(*static_cast<QKeyEvent*>(event));
}

void TfrmComEdit::moveFocus(bool forward) {
    focusNextPrevChild(forward);
}

bool TfrmComEdit::FormKeyDown(QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    QWidget* focus = QApplication::focusWidget();

    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) {
            return modifiers == Qt::ControlModifier; // Ctrl alone: taken like every Ctrl key
        }
        if (keepsEnter(focus))
            return false;
        moveFocus(modifiers == Qt::NoModifier);
        return true;
    }
    if ((key == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
        (key == Qt::Key_Down && modifiers == Qt::AltModifier)) {
        if (auto* edit = qobject_cast<DBEdit*>(focus); edit && edit->hasDoubleClickHandler()) {
            const QPointF centre = QRectF(edit->rect()).center();
            QMouseEvent click(QEvent::MouseButtonDblClick, centre, edit->mapToGlobal(centre), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &click);
            return true;
        }
        if (auto* lookup = qobject_cast<DBLookupComboBox*>(focus)) {
            lookup->showPopup();
            return true;
        }
        return false;
    }
    if (modifiers == Qt::ControlModifier) {
        if (key == Qt::Key_PageUp) {
            if (btnPrior_New->isEnabled())
                runHandler([this] { btnPrior_NewClick(); });
            return true;
        }
        if (key == Qt::Key_PageDown) {
            if (btnNext_New->isEnabled())
                runHandler([this] { btnNext_NewClick(); });
            return true;
        }
        return !isEditingShortcut(event);
    }
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        btnCancel_New->click();
        return true;
    }
    return false;
}

// ---- Dataset hooks ----------------------------------------------------------------------------------

void TfrmComEdit::dsOnNewRecord(ClientDataSet& dataSet) {
    if (dataSet.state() != DataSetState::Insert || !dataSet.findField(QStringLiteral("ID")) ||
        IDTableName.isEmpty())
        return;
    FetchRowIntoFields(m_data, kNextIdSql + IDTableName, dataSet, QStringLiteral("ID"), false);
}

void TfrmComEdit::snapshot(ClientDataSet& dataSet) {
    if (m_oldValues.size() != dataSet.fieldCount())
        m_oldValues = QVector<QVariant>(dataSet.fieldCount());
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        m_oldValues[i] = dataSet.field(i).value();
}

void TfrmComEdit::dsAfterInsert(ClientDataSet& dataSet) {
    snapshot(dataSet);
}

void TfrmComEdit::dsBeforeEdit(ClientDataSet& dataSet) {
    snapshot(dataSet);
}

void TfrmComEdit::roundNumbers(ClientDataSet& dataSet) {
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        Field& field = dataSet.field(i);
        // Auto-numbers are the database's; computed and read-only columns are never written back.
        if (!field.isNumeric() || field.dataType() == FieldType::AutoNumber ||
            field.kind() != FieldKind::Data || field.isReadOnly())
            continue;
        if (field.isNull()) {
            field.setValue(0);
            continue;
        }
        if (field.displayFormat().isEmpty())
            continue;
        // Stored as shown: the value is rounded to the decimals of its display format.
        QString format = field.displayFormat();
        format.remove(QLatin1Char(','));
        const double value = field.asFloat();
        const QString number = numberPart(formatNumber(value, format), value);
        if (!number.isEmpty())
            field.setText(number);
    }
}

void TfrmComEdit::focusControl(QWidget* control) {
    for (QWidget* page = control; page; page = page->parentWidget()) {
        const int index = RzPageClient->indexOf(page);
        if (index >= 0) {
            RzPageClient->setCurrentIndex(index);
            break;
        }
    }
    control->setFocus();
}

void TfrmComEdit::checkRequiredFields(ClientDataSet& dataSet) {
    if (RequiredFields.isEmpty())
        return;
    // The form's data-aware controls in the order they were created (a parent's children in the order
    // they were added, depth first). Memos are not among the controls checked.
    for (QWidget* widget : findChildren<QWidget*>()) {
        auto* control = dynamic_cast<DataAwareControl*>(widget);
        if (!control || qobject_cast<DBMemo*>(widget))
            continue;
        const FieldDataLink& link = control->dataLink();
        if (!link.dataSource() || link.dataSource()->dataSet() != &dataSet || link.fieldName().isEmpty())
            continue;
        const Field* field = dataSet.findField(link.fieldName());
        // A substring test, as the list has always been read: "BMID;" also names "ID;".
        if (!field || !RequiredFields.contains(field->fieldName().toUpper() + QLatin1Char(';')))
            continue;
        if (!isNotEntered(*field))
            continue;
        showWarning(this, QLatin1Char('\'') + field->displayLabel() + QStringLiteral("'未录入, 请继续录入!"),
                    QStringLiteral("录入错误"));
        focusControl(widget);
        throw PostAborted();
    }
}

void TfrmComEdit::dsBeforePost(ClientDataSet& dataSet) {
    roundNumbers(dataSet);
    checkRequiredFields(dataSet);
    if (AutoIDOnPost && dataSet.state() == DataSetState::Insert) {
        // Provider names are "p" followed by the table name.
        FetchRowIntoFields(m_data,
                           kNextIdSql + dataSet.providerName().mid(1) + QStringLiteral(" where ID > 0"),
                           dataSet, QStringLiteral("ID"), false);
    }
}

void TfrmComEdit::dsAfterPost(ClientDataSet&) {}

void TfrmComEdit::dsBeforeScroll(ClientDataSet&) {}

void TfrmComEdit::dsAfterScroll(ClientDataSet&) {}

void TfrmComEdit::dsAfterApplyUpdates(ClientDataSet&) {}

void TfrmComEdit::sDataChange(const Field*) {}

void TfrmComEdit::MyAfterApplyUpdates() {}

QVariant TfrmComEdit::OldValue(const QString& fieldName) const {
    const Field* field = m_dataSet ? m_dataSet->findField(fieldName) : nullptr;
    return field ? m_oldValues.value(field->index()) : QVariant();
}

void TfrmComEdit::SetDuplicateValue() {}

} // namespace nv
