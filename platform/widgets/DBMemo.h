#pragma once

#include "FieldDataLink.h"

#include <QPlainTextEdit>

namespace nv {

/// A multi-line text bound to a memo or text field; typing writes the field. A text field's size
/// limits the length.
class DBMemo : public QPlainTextEdit, public DataAwareControl {
    Q_OBJECT

public:
    explicit DBMemo(QWidget* parent = nullptr);

    void setDataSource(DataSource* dataSource) { m_link.setDataSource(dataSource); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& fieldName) { m_link.setFieldName(fieldName); }
    const QString& dataField() const { return m_link.fieldName(); }
    FieldDataLink& dataLink() override { return m_link; }

    void setControlReadOnly(bool readOnly);
    bool controlReadOnly() const { return m_controlReadOnly; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void readField();
    void updateReadOnly();
    void onTextChanged();

    FieldDataLink m_link;
    bool m_controlReadOnly = false;
    bool m_reading = false;
};

} // namespace nv
