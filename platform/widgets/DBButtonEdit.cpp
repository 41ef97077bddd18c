#include "DBButtonEdit.h"

#include <QToolButton>

namespace nv {

DBButtonEdit::DBButtonEdit(QWidget* parent) : DBEdit(parent), m_button(new QToolButton(this)) {
    m_button->setText(QStringLiteral("…"));
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, &DBButtonEdit::buttonClicked);
}

void DBButtonEdit::resizeEvent(QResizeEvent* event) {
    DBEdit::resizeEvent(event);
    // The button sits inside the frame at the right; the text stops before it.
    const int side = qMax(0, height() - 4);
    m_button->setGeometry(width() - side - 2, 2, side, side);
    setTextMargins(0, 0, side, 0);
}

} // namespace nv
