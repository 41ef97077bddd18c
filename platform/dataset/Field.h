#pragma once

#include "core/ColumnInfo.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace nv {

class ClientDataSet;
class Field;

/// How a field gets its value.
enum class FieldKind : quint8 {
    Data,         ///< a column of the provider's result
    Calculated,   ///< computed by the dataset's calcFields event for the current row, never stored
    InternalCalc, ///< computed by the calcFields event and kept with the row (can be sorted on)
};

/// A field declared before the dataset opens (the declared fields of a dataset). Fields the result
/// brings beyond the declared ones are added with their column description when the dataset opens.
struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    FieldKind kind = FieldKind::Data;
    QString displayLabel; ///< caption in grids and messages; empty: the name
    int displayWidth = 0; ///< characters; 0: from the size
    bool visible = true;
    bool readOnly = false;
    QString displayFormat; ///< numbers: "#,0.00", "0.00", "￥,0.00"; dates: "yyyy-MM-dd"
    QString editFormat;
    /// Display-text handler the field starts with (Field::onGetText): declared with the field, it stays
    /// when the dataset's event handlers are cleared or replaced.
    std::function<QString(const Field&, bool)> onGetText;
};

/// One field of a ClientDataSet: its description and access to its value in the current record.
/// Reading and writing go through the dataset's current record buffer, so a Field is valid only
/// while its dataset lives and is open.
class Field {
public:
    Field(ClientDataSet& dataSet, FieldDef def, int index);

    ClientDataSet& dataSet() const { return m_dataSet; }
    int index() const { return m_index; }
    const QString& fieldName() const { return m_def.name; }
    FieldType dataType() const { return m_def.type; }
    int size() const { return m_def.size; }
    FieldKind kind() const { return m_def.kind; }
    bool isNumeric() const;
    bool isText() const; ///< text or memo

    QString displayLabel() const { return m_def.displayLabel.isEmpty() ? m_def.name : m_def.displayLabel; }
    void setDisplayLabel(const QString& label) { m_def.displayLabel = label; }
    int displayWidth() const;
    void setDisplayWidth(int width) { m_def.displayWidth = width; }
    bool isVisible() const { return m_def.visible; }
    void setVisible(bool visible) { m_def.visible = visible; }
    bool isReadOnly() const { return m_def.readOnly; }
    void setReadOnly(bool readOnly) { m_def.readOnly = readOnly; }
    const QString& displayFormat() const { return m_def.displayFormat; }
    void setDisplayFormat(const QString& format) { m_def.displayFormat = format; }
    const QString& editFormat() const { return m_def.editFormat; }
    void setEditFormat(const QString& format) { m_def.editFormat = format; }

    /// Value in the current record (null QVariant for null). Blob and memo values that the server
    /// has not sent yet are fetched here.
    QVariant value() const;
    /// Writes the current record; the dataset must be in edit or insert state (or calculating).
    /// A value that does not fit the field's type (a text in an integer field, an impossible date, a
    /// text longer than the size) throws DataSetError and changes nothing.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }
    bool isNull() const;
    /// The value as last received from the server for the current record's row (before this edit and
    /// any pending change of it): null for a record inserted since and for calculated fields.
    QVariant oldValue() const;

    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;

    /// Text shown in grids and controls: the getText handler's text when one is set, else the value
    /// formatted with the display format (dates as yyyy-MM-dd, date-times as yyyy-MM-dd HH:mm:ss,
    /// midnight as the date alone).
    QString displayText() const;
    /// Text the field shows for `value` (another value than the current one, such as oldValue()):
    /// formatted as displayText() formats, without asking the getText handler.
    QString displayTextOf(const QVariant& value) const;
    /// Text for editing (edit format, no thousands separators).
    QString editText() const;
    /// Parses text typed by the user into the field (dates as yyyy-MM-dd); throws DataSetError.
    void setText(const QString& text);

    /// Display-text handler: (field, displayText?) → text shown. Starts as the field definition's.
    std::function<QString(const Field&, bool)> onGetText;

    const FieldDef& def() const { return m_def; }

private:
    ClientDataSet& m_dataSet;
    FieldDef m_def;
    int m_index;
};

} // namespace nv
