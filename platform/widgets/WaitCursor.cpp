#include "WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace nv {

WaitCursor::WaitCursor() {
    // A program without a GUI application (a headless run) has no cursor to change.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_active = true;
    }
}

WaitCursor::~WaitCursor() {
    restore();
}

void WaitCursor::restore() {
    if (!m_active)
        return;
    m_active = false;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace nv
