#pragma once

#include "FieldDataLink.h"

#include <QCheckBox>

namespace nv {

/// A check box bound to a yes/no field (checked = true; null shows unchecked). Bound to a text
/// field it stores valueChecked / valueUnchecked ("True" / "False" unless set) and shows checked
/// when the text equals valueChecked (letter case ignored).
class DBCheckBox : public QCheckBox, public DataAwareControl {
    Q_OBJECT

public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);

    void setDataSource(DataSource* dataSource) { m_link.setDataSource(dataSource); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& fieldName) { m_link.setFieldName(fieldName); }
    const QString& dataField() const { return m_link.fieldName(); }
    FieldDataLink& dataLink() override { return m_link; }

    void setValueChecked(const QString& value) { m_valueChecked = value; }
    void setValueUnchecked(const QString& value) { m_valueUnchecked = value; }

    void setControlReadOnly(bool readOnly) { m_controlReadOnly = readOnly; }
    bool isReadOnly() const { return m_controlReadOnly || !m_link.canModify(); }

protected:
    /// A click on a read-only box changes nothing.
    void nextCheckState() override;

private:
    void readField();
    void onClicked();

    FieldDataLink m_link;
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    bool m_controlReadOnly = false;
};

} // namespace nv
