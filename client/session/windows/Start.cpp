/*
 * Implements a borderless splash window sized to the splash picture and centred on the screen. By
 * default mouse presses are swallowed. ShowAboutBox reuses the same window as a modal About box in
 * which a click accepts it.
 */
#include "Start.h"

#include "SessionPictures.h"
#include "client/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace nv {

TfrmStart::TfrmStart(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmStart"));
    setWindowTitle(QStringLiteral("Norvik文件档案管理系统"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QPixmap picture = splashPicture();
    Image1->setPixmap(picture);
    Image1->setGeometry(0, 0, picture.width(), picture.height());
    // The window takes the picture's size.
    setFixedSize(picture.size());
    centreOnScreen(this);
}

void TfrmStart::mousePressEvent(QMouseEvent* event) {
    if (m_closeOnClick) {
        accept();
        return;
    }
    // Accepting the event keeps the press from being passed on.
    event->accept(); // during start-up a click does nothing
}

void ShowAboutBox(QWidget* owner) {
    // The window lives on the stack, and exec blocks until a click closes it.
    TfrmStart about(owner);
    about.setCloseOnClick(true);
    about.exec();
}

} // namespace nv
