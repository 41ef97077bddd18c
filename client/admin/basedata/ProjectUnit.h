#pragma once

#include "client/main/lists/SingleModelUnit.h"

#include <QVector>

class QButtonGroup;
class QToolButton;
class QVBoxLayout;

namespace nv {

/// "选项设置": maintains the value lists of the drop-down boxes one list at a time. On the left a
/// button per list (exactly one pressed, in bold); on the right the values of the pressed list.
class TFrmProject : public TSingleModelFrm {
    Q_OBJECT

public:
    /// `tableName` is the value table ("zc_Project"), `headingQuery` returns one row (number, title)
    /// per list, `dataSet` is the dataset the values are maintained in.
    TFrmProject(TData& data, const QString& tableName, const QString& headingQuery, ClientDataSet& dataSet,
                QWidget* parent = nullptr);

    QWidget* PanelButtons;
    DBGridEh* DBGridEh1;

    DBGridEh* ListGrid() const override { return DBGridEh1; }

    /// The list buttons in result order (created on showing).
    const QVector<QToolButton*>& ListButtons() const { return m_buttons; }
    /// The number of the pressed list; 0 when none is pressed.
    int PressedNumber() const;

    /// Creates the list buttons, presses the first, then the base showing steps.
    void FormShow() override;
    /// The base new record, then the next ID over the whole table and the pressed list's number.
    void acInsertExecute() override;
    /// Loads the list of a button.
    void ButtonClick(QToolButton* button);

private:
    QString m_tableName;
    QString m_headingQuery;
    QVector<QToolButton*> m_buttons;
    QButtonGroup* m_group;
    QVBoxLayout* m_buttonLayout;
};

} // namespace nv
