#pragma once

#include "FieldDataLink.h"
#include "dataset/DataSource.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

class QStandardItemModel;

namespace nv {

/// A drop-down list over another dataset (the list source): it shows the list field(s) of the
/// list's rows and stores the chosen row's key field into the bound field. With several list fields
/// ("uCode;uName") the drop-down shows them as columns with their display labels as titles; the box
/// shows the first. The list is read again whenever the list dataset changes.
///
/// Without a bound field it works as a plain chooser: keyValue() and keyValueChanged().
class DBLookupComboBox : public QComboBox, public DataAwareControl {
    Q_OBJECT

public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void setDataSource(DataSource* dataSource) { m_link.setDataSource(dataSource); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& fieldName) { m_link.setFieldName(fieldName); }
    const QString& dataField() const { return m_link.fieldName(); }
    FieldDataLink& dataLink() override { return m_link; }

    void setListSource(DataSource* listSource);
    DataSource* listSource() const { return m_listSource; }
    void setKeyField(const QString& name);
    const QString& keyField() const { return m_keyField; }
    /// Field names separated by ";"; the first is the one shown in the box.
    void setListField(const QString& names);
    const QString& listField() const { return m_listField; }

    void setControlReadOnly(bool readOnly);
    bool isReadOnly() const;

    /// Key of the chosen row (null when none is chosen).
    QVariant keyValue() const { return m_keyValue; }
    /// Chooses the row with this key (none when no row has it), without writing the field.
    void setKeyValue(const QVariant& key);
    /// Chooses the list row at `index` as the user would: the key is written to the field.
    void chooseItem(int index);

    void showPopup() override;

signals:
    void keyValueChanged(const QVariant& key);
    void aboutToDropDown();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void readList();
    void readField();
    void selectKey();

    FieldDataLink m_link;
    QPointer<DataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
    QVariant m_keyValue;
    QStandardItemModel* m_items;
    bool m_controlReadOnly = false;
};

/// Whether two key values are the same key: numbers by value whatever their type, other values by
/// their text.
bool sameKey(const QVariant& a, const QVariant& b);

} // namespace nv
