#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QTableView;

namespace nv {

/// The footer row of a DBGridEh: one cell under each visible column, following the columns' widths,
/// order and horizontal scrolling. It only draws; the grid supplies the texts.
class GridFooter : public QWidget {
    Q_OBJECT

public:
    GridFooter(QTableView* view, QWidget* parent);

    /// Text and alignment of the footer cell of a (logical) column.
    std::function<QString(int column)> cellText;
    std::function<Qt::Alignment(int column)> cellAlignment;

    void setColor(const QColor& color);
    const QColor& color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTableView* m_view;
    QColor m_color;
};

} // namespace nv
