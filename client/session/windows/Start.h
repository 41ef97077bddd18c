#pragma once

#include <QDialog>

class QLabel;

namespace nv {

/// The splash window, also the About box: a borderless window, centred on the desktop, that is one
/// picture of 400 × 300. During start-up clicks on it do nothing; as the About box (CloseOnClick set)
/// a press of any mouse button closes it.
class TfrmStart : public QDialog {
    Q_OBJECT

public:
    explicit TfrmStart(QWidget* parent = nullptr);

    bool CloseOnClick() const { return m_closeOnClick; }
    void setCloseOnClick(bool on) { m_closeOnClick = on; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* Image1;
    bool m_closeOnClick = false;
};

/// The main window's "关于": the picture as a modal window owned by `owner`, closed by a click.
void ShowAboutBox(QWidget* owner);

} // namespace nv
