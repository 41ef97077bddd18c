#pragma once

#include <QString>

class QDialog;
class QLayout;
class QPushButton;

namespace nv {

class DataSource;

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
DialogButtons layOutSmallDialog(QDialog* dialog, QLayout* content, const ButtonText& ok,
                                const ButtonText& cancel);

/// The OK of a record dialog: writes the controls' texts into the record of `source`'s dataset (when
/// there is one) and accepts the dialog. A value the dataset refuses is shown in the standard error
/// box and the dialog stays open. Returns whether the dialog was accepted.
bool commitControlsAndAccept(QDialog* dialog, DataSource* source);

} // namespace nv
