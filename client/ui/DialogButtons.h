#pragma once

#include <QString>

class QDialog;
class QLayout;
class QPushButton;

namespace nv {

/// Caption and object name of one button.
struct ButtonText {
    QString caption;
    const char* objectName;
};

/// The OK and Cancel buttons of a small dialog.
struct DialogButtons {
    QPushButton* ok;
    QPushButton* cancel;
};

/// Lays out a small dialog of fixed size: `content` above a right-aligned row of an OK button (the
/// default button) and a Cancel button (which rejects the dialog), then sizes the dialog and centres
/// it on the screen. The caller connects OK.
DialogButtons layOutSmallDialog(QDialog* dialog, QLayout* content, const ButtonText& ok, const ButtonText& cancel);

} // namespace nv
