/*
 * Adds a Qt input mask to DBEdit and checks the text against that mask before it is written.
 */
#include "DBMaskEdit.h"

#include "dataset/ClientDataSet.h"

namespace nv {

DBMaskEdit::DBMaskEdit(QWidget* parent) : DBEdit(parent) {}

void DBMaskEdit::setEditMask(const QString& mask) {
    QLineEdit blank;
    blank.setInputMask(mask);
    // The text an untouched editor with this mask reports, used to recognise a blank mask.
    m_blankText = blank.text();
    setInputMask(mask);
}

QString DBMaskEdit::checkedText(const QString& text) const {
    if (inputMask().isEmpty())
        return text;
    if (text == m_blankText)
        return QString();
    if (!hasAcceptableInput())
        throw DataSetError(QStringLiteral("'%1'不符合输入格式！").arg(displayText()));
    return text;
}

} // namespace nv
