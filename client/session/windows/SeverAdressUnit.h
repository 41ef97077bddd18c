#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace nv {

struct SessionInfo;

/// The server-address dialog: a borderless 256 × 168 window on a picture, centred on the screen, in
/// which the user confirms or changes the server's host. On show it reads the host from SysConfig.ini
/// (writing the file first with the default host when it is missing); OK stores the trimmed host in
/// the session and in SysConfig.ini. Enter in the edit moves on to the OK button. Dragging the picture
/// with any button but the right one moves the window.
class TFrmSeverAdress : public QDialog {
    Q_OBJECT

public:
    explicit TFrmSeverAdress(SessionInfo& session, QWidget* parent = nullptr);

    QLineEdit* EditSeverAddress;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FormShow();
    void btnOkClick();

    SessionInfo& m_session;
    QLabel* Image1;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

} // namespace nv
