/*
 * Helpers for small dialogs. One builds the OK and Cancel row, then sizes and centres the dialog.
 * The other commits a record dialog's controls before accepting it.
 */
#include "DialogButtons.h"

#include "WindowPlacement.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "widgets/FieldDataLink.h"
#include "widgets/MessageBox.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

DialogButtons layOutSmallDialog(QDialog* dialog, QLayout* content, const ButtonText& ok,
                                const ButtonText& cancel) {
    // Both buttons are created as children of the dialog, which owns them.
    DialogButtons buttons{new QPushButton(ok.caption, dialog), new QPushButton(cancel.caption, dialog)};
    buttons.ok->setObjectName(QLatin1String(ok.objectName));
    buttons.ok->setDefault(true);
    buttons.cancel->setObjectName(QLatin1String(cancel.objectName));
    // Cancel stays an auto-default button: Enter while it has the focus presses Cancel, not OK.
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(content);
    layout->addSpacing(8);
    layout->addLayout(row);
    // The fixed size constraint and adjustSize give the dialog its final size before
    // centreOnScreen places it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog->adjustSize();
    centreOnScreen(dialog);
    return buttons;
}

bool commitControlsAndAccept(QDialog* dialog, DataSource* source) {
    try {
        // With no source, or a source without a dataset, nothing is committed and the dialog
        // simply accepts.
        if (ClientDataSet* dataSet = source ? source->dataSet() : nullptr)
            commitControls(*dataSet);
    } catch (const DataSetError& error) {
        // On a DataSetError the dialog is not accepted, so the user can correct the entry.
        showStandardError(dialog, error.message());
        return false;
    }
    dialog->accept();
    return true;
}

} // namespace nv
