#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QSystemTrayIcon;
class QToolButton;
class QFrame;

namespace nv {

/// The server's host window: the statement log (hidden at start), its three commands, and the
/// notification-area icon whose menu closes the server.
class TfrmMains : public QWidget {
    Q_OBJECT

public:
    /// `activeSessions` tells how many client connections are open, for the question on close.
    explicit TfrmMains(std::function<int()> activeSessions, QWidget* parent = nullptr);

    /// Replaces the log box's text (the shared log is kept newest first and already cut).
    void showLogText(const QString& text);
    QPlainTextEdit* logBox() const { return Memo1; }
    QSystemTrayIcon* trayIcon() const { return tbiTest; }
    QFrame* otherMessagesPanel() const { return Panel2; }

signals:
    /// "删除" was pressed: the shared log must be emptied too.
    void clearLogRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void CheckBox1Click(bool checked);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Restore1Click();

private:
    bool confirmClose();

    std::function<int()> m_activeSessions;
    QPlainTextEdit* Memo1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QFrame* Panel2 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QFrame* Panel1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QSystemTrayIcon* tbiTest = nullptr;
    QMenu* PopIcon = nullptr;
};

} // namespace nv
