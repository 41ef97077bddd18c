#pragma once

#include "FieldDataLink.h"

#include <QComboBox>

namespace nv {

/// A combo box bound to a text field. DropDown: free text with the items as suggestions (the text
/// typed or chosen is the field's value). DropDownList: only the items can be chosen; a field
/// value that is not among them shows no selection.
class DBComboBox : public QComboBox, public DataAwareControl {
    Q_OBJECT

public:
    enum class Style : quint8 { DropDown, DropDownList };

    explicit DBComboBox(QWidget* parent = nullptr);

    void setDataSource(DataSource* dataSource) { m_link.setDataSource(dataSource); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& fieldName) { m_link.setFieldName(fieldName); }
    const QString& dataField() const { return m_link.fieldName(); }
    FieldDataLink& dataLink() override { return m_link; }

    void setComboStyle(Style style);
    Style comboStyle() const { return m_style; }

    void setControlReadOnly(bool readOnly);
    bool controlReadOnly() const { return m_controlReadOnly; }
    /// Read-only by its own switch or because the field cannot be written.
    bool isReadOnly() const;

    /// Drops the list down; first emits aboutToDropDown() so that the list can be filled then.
    void showPopup() override;

    /// Chooses the item at `index` as the user would (writes the field).
    void chooseItem(int index);

signals:
    /// The list is about to drop down (the place to fill it on first use).
    void aboutToDropDown();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void readField();
    void updateReadOnly();
    QString currentFieldText() const;

    FieldDataLink m_link;
    Style m_style = Style::DropDown;
    bool m_controlReadOnly = false;
};

} // namespace nv
