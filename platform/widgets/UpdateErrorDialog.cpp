/*
 * Builds a modal dialog for a row update that failed, showing the kind of update, the error
 * message, a read-only table of each field's changed and original values, and radio buttons for
 * the reconcile action. The buttons are kept in m_actions by action, and action() reads back
 * whichever one is checked. showUpdateErrorDialog() runs the dialog over the active window and
 * turns a cancelled dialog into Abort.
 */
#include "UpdateErrorDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace nv {

namespace {

// A value outside the enum gives an empty label.
QString kindText(UpdateKind kind) {
    switch (kind) {
    case UpdateKind::Insert:
        return QStringLiteral("Inserted");
    case UpdateKind::Modify:
        return QStringLiteral("Modified");
    case UpdateKind::Delete:
        return QStringLiteral("Deleted");
    }
    return QString();
}

struct ActionSpec {
    ReconcileAction action;
    const char* text;
    const char* objectName;
};

// The order sets each button's place in the action grid below.
constexpr ActionSpec kActions[] = {
    {ReconcileAction::Skip, "Skip", "actionSkip"},
    {ReconcileAction::Abort, "Abort", "actionAbort"},
    {ReconcileAction::Merge, "Merge", "actionMerge"},
    {ReconcileAction::Correct, "Correct", "actionCorrect"},
    {ReconcileAction::Cancel, "Cancel", "actionCancel"},
    {ReconcileAction::Refresh, "Refresh", "actionRefresh"},
};

// Blob values are only marked, never shown; a null value shows as "<null>".
QString valueText(const Field& field) {
    if (field.dataType() == FieldType::Blob)
        return QStringLiteral("(BLOB)");
    return field.isNull() ? QStringLiteral("<null>") : field.displayText();
}

/// The value as last received: blobs are not fetched for it; calculated fields and inserted rows have none.
QString originalText(const Field& field, UpdateKind kind) {
    // An inserted row has no earlier value and a calculated field has none stored, so both leave
    // the cell empty instead of showing "<null>".
    if (kind == UpdateKind::Insert || field.kind() == FieldKind::Calculated)
        return QString();
    if (field.dataType() == FieldType::Blob)
        return QStringLiteral("(BLOB)");
    const QVariant value = field.oldValue();
    return value.isNull() ? QStringLiteral("<null>") : field.displayTextOf(value);
}

/// A cell's text; a value that cannot be read (a memo the server no longer has) shows as "<?>".
template <typename Read> QString safeText(Read&& read) {
    try {
        return read();
    } catch (const std::exception&) {
        return QStringLiteral("<?>");
    }
}

} // namespace

UpdateErrorDialog::UpdateErrorDialog(ClientDataSet& dataSet, const QString& message, UpdateKind kind,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Update Error"));

    auto* kindLabel = new QLabel(kindText(kind));
    kindLabel->setObjectName(QStringLiteral("updateType"));
    auto* messageBox = new QPlainTextEdit(message);
    messageBox->setObjectName(QStringLiteral("errorMessage"));
    messageBox->setReadOnly(true);
    // Caps the message at about four text lines; a longer message scrolls.
    messageBox->setMaximumHeight(fontMetrics().height() * 4);

    // The row's values as changed here beside those the server sent, so that the user sees what the
    // change was when choosing what to do with it.
    auto* fields = new QTableWidget(dataSet.fieldCount(), 3);
    fields->setObjectName(QStringLiteral("fieldTable"));
    fields->setHorizontalHeaderLabels(
        {QStringLiteral("Field Name"), QStringLiteral("Modified Value"), QStringLiteral("Original Value")});
    fields->verticalHeader()->hide();
    fields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fields->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const Field& field = dataSet.field(i);
        fields->setItem(i, 0, new QTableWidgetItem(field.fieldName()));
        // Each cell is read under safeText, so one unreadable field shows "<?>" instead of keeping
        // the dialog from opening.
        fields->setItem(i, 1, new QTableWidgetItem(safeText([&] { return valueText(field); })));
        fields->setItem(i, 2, new QTableWidgetItem(safeText([&] { return originalText(field, kind); })));
    }
    // Only the first two columns are sized to their content; the last one stretches to the table's
    // width.
    fields->resizeColumnToContents(0);
    fields->resizeColumnToContents(1);

    auto* actionBox = new QGroupBox(QStringLiteral("Reconcile Action"));
    auto* actionGrid = new QGridLayout(actionBox);
    int slot = 0;
    for (const ActionSpec& spec : kActions) {
        auto* button = new QRadioButton(QString::fromLatin1(spec.text));
        button->setObjectName(QString::fromLatin1(spec.objectName));
        // Fills columns top to bottom, three rows each: Skip, Abort and Merge in the first column,
        // Correct, Cancel and Refresh in the second.
        actionGrid->addWidget(button, slot % 3, slot / 3);
        m_actions.insert(spec.action, button);
        ++slot;
    }
    // Radio buttons that share the group box exclude each other, so checking Skip makes it the
    // preselected answer.
    setAction(ReconcileAction::Skip);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Update Type:")), 0, 0);
    top->addWidget(kindLabel, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Error Message:")), 1, 0, Qt::AlignTop);
    top->addWidget(messageBox, 1, 1);
    top->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fields, 1);
    layout->addWidget(actionBox);
    layout->addWidget(buttons);
    resize(560, 420);
}

ReconcileAction UpdateErrorDialog::action() const {
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        if (it.value()->isChecked())
            return it.key();
    }
    // Reached only when no button is checked.
    return ReconcileAction::Skip;
}

void UpdateErrorDialog::setAction(ReconcileAction action) {
    // An action with no button is ignored, and the checked one stays checked.
    if (QRadioButton* button = m_actions.value(action))
        button->setChecked(true);
}

ReconcileAction showUpdateErrorDialog(ClientDataSet& dataSet, const QString& message, UpdateKind kind) {
    UpdateErrorDialog dialog(dataSet, message, kind, QApplication::activeWindow());
    // Cancelling or closing the dialog answers Abort, not Skip.
    return dialog.exec() == QDialog::Accepted ? dialog.action() : ReconcileAction::Abort;
}

} // namespace nv
