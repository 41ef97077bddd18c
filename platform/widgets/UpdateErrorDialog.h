#pragma once

#include "dataset/ClientDataSet.h"

#include <QDialog>
#include <QMap>

class QRadioButton;

namespace nv {

/// The standard dialog for a row that the server refused while pending changes were applied
/// (caption "Update Error"): the kind of change, the server's message, the row's fields with their
/// values as changed and as last received from the server side by side, and the action to take as
/// radio buttons (Skip preselected).
class UpdateErrorDialog : public QDialog {
    Q_OBJECT

public:
    UpdateErrorDialog(ClientDataSet& dataSet, const QString& message, UpdateKind kind,
                      QWidget* parent = nullptr);

    /// The action chosen in the dialog.
    ReconcileAction action() const;
    void setAction(ReconcileAction action);

private:
    QMap<ReconcileAction, QRadioButton*> m_actions;
};

/// Shows the update-error dialog for the dataset's current (failed) row and returns the action
/// chosen with OK; closing the dialog any other way returns Abort. Fits
/// DataSetEvents::onReconcileError as it stands.
ReconcileAction showUpdateErrorDialog(ClientDataSet& dataSet, const QString& message, UpdateKind kind);

} // namespace nv
