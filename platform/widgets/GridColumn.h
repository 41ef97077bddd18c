#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace nv {

/// The sort mark a column title shows.
enum class SortMark : quint8 { None, Ascending, Descending };

/// What the footer cell of a column shows.
enum class FooterKind : quint8 {
    None,
    Text, ///< a fixed text ("合计")
    Sum,  ///< the sum of a numeric field over the dataset's rows
};

/// One column of a DBGridEh: which field it shows and how.
struct GridColumn {
    QString fieldName; ///< empty: a column without field (shows nothing)
    QString title;     ///< empty: the field's display label
    int width = 0;     ///< pixels; 0: from the field's display width in characters
    bool visible = true;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment alignment = {}; ///< empty: numbers right, everything else left
    bool readOnly = false;
    SortMark sortMark = SortMark::None;
    FooterKind footerKind = FooterKind::None;
    QString footerText;   ///< FooterKind::Text
    QString footerField;  ///< FooterKind::Sum: the field summed; empty: the column's field
    QString footerFormat; ///< FooterKind::Sum: display format; empty: the summed field's
};

/// A cell as the display-rule hook sees it.
struct GridCell {
    int row = 0;          ///< 0-based visible row of the dataset
    int column = 0;       ///< grid column
    QString text;         ///< the text shown
    bool current = false; ///< the dataset's current row
};

/// How the display-rule hook wants a cell drawn; unset members keep the grid's defaults.
struct GridCellStyle {
    QColor foreground;
    QColor background;
    QFont font;
    bool fontSet = false;
};

} // namespace nv
