/*
 * Gives dialogs a fixed-size frame with a client panel over a bottom panel, and centres each
 * dialog on its first show that the program itself makes.
 */
#include "BaseUnit.h"

#include "client/ui/WindowPlacement.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace nv {

TFrmBase::TFrmBase(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmBase"));
    setWindowTitle(QStringLiteral("基础模板"));
    PanelClient = new QWidget(this);
    PanelClient->setObjectName(QStringLiteral("PanelClient"));
    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(PanelClient, 1);
    layout->addWidget(PanelBottom);
    // SetFixedSize makes the dialog take the layout's size hint, so it follows its panels'
    // contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrmBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first non-spontaneous show centres the dialog; later shows keep the window wherever
    // the user moved it.
    if (event->spontaneous() || m_placed)
        return;
    m_placed = true;
    centreOnScreen(this);
}

} // namespace nv
