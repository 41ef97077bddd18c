/*
 * Builds the server's host window in code: a read-only log box with a hidden second text panel
 * below it in a splitter, a bottom bar with a stay-on-top box and two buttons, and a tray icon
 * whose menu reopens or closes the window. The log text comes from outside through showLogText.
 * The clear button empties the box and emits clearLogRequested so the owner can empty its shared
 * copy. The menu's close entry and the window's own close button both reach closeEvent. closeEvent
 * asks the activeSessions callback how many clients are connected and, when any are, asks for
 * confirmation before quitting the application.
 */
#include "Mains.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

/// The server's icon: a filing-cabinet drawer drawn here, so no picture file is needed.
QIcon serverIcon() {
    // Drawn on a transparent 32×32 pixmap so the area outside the rounded cabinet stays
    // see-through; the two light rectangles are drawers and the short lines are their handles.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 60, 90), 2));
    p.setBrush(QColor(90, 130, 180));
    p.drawRoundedRect(QRectF(4, 3, 24, 26), 3, 3);
    p.setBrush(QColor(230, 236, 245));
    p.drawRect(QRectF(8, 8, 16, 7));
    p.drawRect(QRectF(8, 18, 16, 7));
    p.setPen(QPen(QColor(40, 60, 90), 2));
    p.drawLine(QPointF(14, 11.5), QPointF(18, 11.5));
    p.drawLine(QPointF(14, 21.5), QPointF(18, 21.5));
    return QIcon(pixmap);
}

} // namespace

TfrmMains::TfrmMains(std::function<int()> activeSessions, QWidget* parent)
    : QWidget(parent), m_activeSessions(std::move(activeSessions)) {
    setObjectName(QStringLiteral("frmMains"));
    setWindowTitle(QStringLiteral("Main"));
    // Minimize and close buttons only, with no maximize; closing runs closeEvent, which ends the
    // server.
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(600, 369);
    setWindowIcon(serverIcon());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(94);
    Memo2 = new QPlainTextEdit(Panel2);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->addWidget(Memo2);
    // Starts hidden; SpeedButton2 toggles it, and the splitter then shares the height between it
    // and Memo1.
    Panel2->hide();

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(Memo1);
    Splitter1->addWidget(Panel2);
    // Neither pane can be dragged down to zero height, so a shown Panel2 stays visible.
    Splitter1->setChildrenCollapsible(false);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(19 + 6);
    CheckBox1 = new QCheckBox(QStringLiteral("置顶"), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("删除"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton2 = new QToolButton(Panel1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("其他消息"));
    SpeedButton2->setAutoRaise(true);
    auto* panel1Layout = new QHBoxLayout(Panel1);
    panel1Layout->setContentsMargins(4, 0, 4, 0);
    panel1Layout->addWidget(CheckBox1);
    panel1Layout->addStretch(1);
    panel1Layout->addWidget(SpeedButton1);
    panel1Layout->addWidget(SpeedButton2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(Panel1);

    // Connected to toggled rather than clicked, so a programmatic setChecked also applies the
    // stay-on-top flag.
    connect(CheckBox1, &QCheckBox::toggled, this, &TfrmMains::CheckBox1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmMains::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmMains::SpeedButton2Click);

    PopIcon = new QMenu(this);
    PopIcon->setObjectName(QStringLiteral("PopIcon"));
    // The log window is hidden at start; this entry is the only way to see it.
    QAction* showLog = PopIcon->addAction(QStringLiteral("显示日志"));
    showLog->setObjectName(QStringLiteral("ShowLog1"));
    // Restores a hidden or minimized window and brings it to the front.
    connect(showLog, &QAction::triggered, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    QAction* restore = PopIcon->addAction(QStringLiteral("关闭服务器"));
    restore->setObjectName(QStringLiteral("Restore1"));
    // Restore1Click only calls close(), so this entry gets the same confirmation in closeEvent as
    // the window's close button.
    connect(restore, &QAction::triggered, this, &TfrmMains::Restore1Click);
    QAction* separator = PopIcon->addSeparator();
    QAction* exportData = PopIcon->addAction(QStringLiteral("数据导出"));
    QAction* importData = PopIcon->addAction(QStringLiteral("数据导入"));
    for (QAction* hidden : {separator, exportData, importData})
        hidden->setVisible(false);

    tbiTest = new QSystemTrayIcon(serverIcon(), this);
    tbiTest->setObjectName(QStringLiteral("tbiTest"));
    tbiTest->setToolTip(QStringLiteral("Norvik服务器"));
    tbiTest->setContextMenu(PopIcon);
    tbiTest->setVisible(true);
}

void TfrmMains::showLogText(const QString& text) {
    // Replaces the text rather than appending to it, so each call must pass the whole log.
    Memo1->setPlainText(text);
}

void TfrmMains::CheckBox1Click(bool checked) {
    // Sampled before the flag change, because afterwards a window that was shown would read as not
    // visible.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, checked);
    if (visible)
        show(); // changing the flags hides a shown window
}

void TfrmMains::SpeedButton1Click() {
    // Only the on-screen copy is cleared here. The signal lets the owner drop its stored log so
    // the next showLogText does not bring the text back.
    Memo1->clear();
    emit clearLogRequested();
}

void TfrmMains::SpeedButton2Click() {
    Panel2->setVisible(!Panel2->isVisible());
}

void TfrmMains::Restore1Click() {
    close();
}

bool TfrmMains::confirmClose() {
    // Without a callback, no sessions are assumed and the window closes without asking.
    const int sessions = m_activeSessions ? m_activeSessions() : 0;
    if (sessions <= 0)
        return true;
    const auto answer = QMessageBox::warning(
        this, QStringLiteral("Norvik进销存服务器"),
        QStringLiteral("仍有 %1 个客户端连接在使用服务器，关闭服务器将断开它们的连接。\n确定要关闭服务器吗？")
            .arg(sessions),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void TfrmMains::closeEvent(QCloseEvent* event) {
    // Closing the window ends the server, after a question while clients are connected.
    if (!confirmClose()) {
        // Ignoring the event keeps both the window and the server running.
        event->ignore();
        return;
    }
    event->accept();
    tbiTest->hide();
    // Quits the whole application, not just this window.
    QApplication::quit();
}

} // namespace nv
