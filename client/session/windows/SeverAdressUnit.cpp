/*
 * Implements a frameless dialog in which the user confirms the server address. Each show reads
 * host and port from the SysConfig file, creating the file first from the edit's default host and
 * kDefaultServerPort. It shows both as one address text. OK parses that text, refuses an invalid
 * one, and otherwise stores the host in the session and host and port in the file before
 * accepting. Because the window has no caption bar, the mouse handlers let it be dragged by its
 * body.
 */
#include "SeverAdressUnit.h"

#include "SessionPictures.h"
#include "Start.h"
#include "client/data/ClientError.h"
#include "client/data/SocketConnection.h"
#include "client/session/SessionInfo.h"
#include "client/session/SysConfig.h"
#include "client/ui/EnterMovesFocus.h"
#include "client/ui/WindowPlacement.h"
#include "widgets/MessageBox.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

namespace nv {

TFrmSeverAdress::TFrmSeverAdress(SessionInfo& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_session(session) {
    setObjectName(QStringLiteral("FrmSeverAdress"));
    // Not displayed (there is no caption bar), but the task bar and window lists show it.
    setWindowTitle(QStringLiteral("服务器名称或IP地址"));
    setFixedSize(256, 168);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(serverAddressPicture());
    // The picture covers the whole window. The edit and buttons are created after it, so they are
    // stacked above it.
    Image1->setGeometry(0, 0, 256, 168);
    // The one-pixel border of the window.
    Image1->setFrameShape(QFrame::Box);
    Image1->setLineWidth(1);

    // This default only matters when the config file is missing, because it is what gets written
    // there.
    EditSeverAddress = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    EditSeverAddress->setObjectName(QStringLiteral("EditSeverAddress"));
    EditSeverAddress->setGeometry(28, 70, 200, 26);

    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(40, 118, 80, 28);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(136, 118, 80, 28);

    btnOk->setDefault(true);
    setTabOrder(EditSeverAddress, btnOk);
    setTabOrder(btnOk, btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &TFrmSeverAdress::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    installEnterMovesFocus(this);
    centreOnScreen(this);
}

void TFrmSeverAdress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Unlike the login dialog, the file is re-read on every show.
    FormShow();
    // Focus goes to OK so that Enter confirms the address straight away.
    btnOk->setFocus(Qt::OtherFocusReason);
}

void TFrmSeverAdress::FormShow() {
    try {
        const QString path = sysConfigPath();
        if (!QFileInfo::exists(path)) {
            // Writing the host first creates the file, so the read below always has a file to work
            // with.
            writeServerHost(path, EditSeverAddress->text());
            writeServerPort(path, kDefaultServerPort);
        }
        // formatServerAddress joins host and port into the single text that parseServerAddress
        // reads back on OK.
        EditSeverAddress->setText(formatServerAddress(readServerHost(path), readServerPort(path)));
    } catch (const ClientError& error) {
        showStandardError(this, error.message());
    }
}

void TFrmSeverAdress::btnOkClick() {
    const ServerAddress address = parseServerAddress(EditSeverAddress->text());
    if (!address.valid) {
        // Only an invalid parse reaches here, and the dialog stays open with focus in the edit.
        showPlain(this, QStringLiteral("端口应是1到65535之间的数字，例如 127.0.0.1:2191 或 [::1]:2191。"));
        EditSeverAddress->setFocus();
        return;
    }
    // The session is updated before the file is written. If writing fails, the session keeps the
    // new host while the dialog stays open.
    m_session.ServerHost = address.host;
    try {
        const QString path = sysConfigPath();
        writeServerHost(path, address.host);
        // The port is written every time, so that the file always shows where it is set.
        writeServerPort(path, address.port != 0 ? address.port : kDefaultServerPort);
    } catch (const ClientError& error) {
        showStandardError(this, error.message());
        return;
    }
    accept();
}

void TFrmSeverAdress::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The window manager moves the window as it would by a caption bar; where it cannot, we do.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    // The offset between the cursor and the frame's top-left keeps the grabbed point under the
    // cursor. For example, a press at (500, 300) with the frame at (400, 250) gives (100, 50), and
    // moving the cursor to (520, 310) places the frame at (420, 260).
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TFrmSeverAdress::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
    else
        QDialog::mouseMoveEvent(event);
}

void TFrmSeverAdress::mouseReleaseEvent(QMouseEvent* event) {
    // Any button's release ends the manual drag.
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

} // namespace nv
