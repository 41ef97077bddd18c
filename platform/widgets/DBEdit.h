#pragma once

#include "FieldDataLink.h"

#include <QLineEdit>

namespace nv {

/// A one-line edit bound to a field. Shows the field's display text, and its edit text while it
/// has the focus; typing puts the dataset into edit state and writes the field as the user types.
/// Text the field rejects (a half-typed number) stays in the control and is written, or reported
/// with the focus kept, when the user leaves the control or the record is posted.
/// Read-only when the field is, when the dataset is closed, or when set so; the field's size limits
/// the length of text fields: typing stops there, and a paste or drop that would not fit is refused
/// as a whole (the text stays as it was) with a short message beside the edit.
class DBEdit : public QLineEdit, public DataAwareControl {
    Q_OBJECT

public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(DataSource* dataSource) { m_link.setDataSource(dataSource); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& fieldName) { m_link.setFieldName(fieldName); }
    const QString& dataField() const { return m_link.fieldName(); }
    FieldDataLink& dataLink() override { return m_link; }
    const FieldDataLink& dataLink() const { return m_link; }

    /// The control's own read-only switch (the field's flag applies as well).
    void setControlReadOnly(bool readOnly);
    bool controlReadOnly() const { return m_controlReadOnly; }

    /// Whether anything listens to doubleClicked() (an edit whose double click opens a lookup).
    bool hasDoubleClickHandler() const;

signals:
    /// The user double-clicked the edit.
    void doubleClicked();
    /// A paste or drop was refused because the text would not fit; `message` is what the user was told.
    void insertRefused(const QString& message);

protected:
    /// Text shown for the field: the edit text while editing in the control, else the display text.
    virtual QString fieldText(const Field& field, bool forEditing) const;
    /// Checks the control's text before it is written and returns the text to write; throws
    /// DataSetError with the message for the user when it is not acceptable.
    virtual QString checkedText(const QString& text) const;
    /// Reads the field into the control again (drops pending text).
    void readField();

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// Whether `inserted` fits (in place of the selection when it replaces it); says so beside the
    /// edit when it does not.
    bool fitsOrSays(const QString& inserted, bool replacesSelection = true);
    /// Paste from the clipboard, unless the text would not fit.
    void checkedPaste();
    void updateReadOnly();
    void onTextEdited();

    FieldDataLink m_link;
    bool m_controlReadOnly = false;
};

} // namespace nv
