#pragma once

#include "DBEdit.h"

namespace nv {

/// A DBEdit with an input mask (Qt's mask syntax, for example "9999-99-99;_"). A text that does not
/// fill the mask is refused when it is written; a mask left completely blank writes an empty value.
class DBMaskEdit : public DBEdit {
    Q_OBJECT

public:
    explicit DBMaskEdit(QWidget* parent = nullptr);

    void setEditMask(const QString& mask);
    QString editMask() const { return inputMask(); }

protected:
    QString checkedText(const QString& text) const override;

private:
    QString m_blankText; ///< text() of the mask with nothing typed
};

} // namespace nv
