#pragma once

#include "DBEdit.h"

class QToolButton;

namespace nv {

/// A DBEdit with a small button at its right end (a folder chooser, a parent chooser). The button
/// only signals; what it opens is the window's business.
class DBButtonEdit : public DBEdit {
    Q_OBJECT

public:
    explicit DBButtonEdit(QWidget* parent = nullptr);

    QToolButton* button() const { return m_button; }

signals:
    void buttonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_button;
};

} // namespace nv
