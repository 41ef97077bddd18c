#pragma once

#include <QDialog>

namespace nv {

/// A plain dialog base: caption "基础模板", fixed border, system menu only, centred on the screen;
/// a client panel over a bottom panel. No behaviour of its own.
class TFrmBase : public QDialog {
    Q_OBJECT

public:
    explicit TFrmBase(QWidget* parent = nullptr);

    QWidget* PanelClient;
    QWidget* PanelBottom;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_placed = false;
};

} // namespace nv
