/*
 * Draws sort marks in a horizontal header from the model instead of from the view's own state. The
 * constructor makes sections clickable, turns off section highlighting and left-aligns titles. For
 * each section, initStyleOptionForIndex reads DataSetModel::SortMarkRole from the model's header
 * data and turns it into the option's sort indicator, so several columns can carry a mark at once.
 */
#include "GridHeader.h"

#include "DataSetModel.h"

#include <QStyleOptionHeader>

namespace nv {

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void GridHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // Without a model the base class's options stand. A role value outside the three marks also
    // leaves the base class's indicator, since the switch has no default.
    if (!model())
        return;
    // The classic grids mark ascending order with a triangle pointing up, descending with one
    // pointing down.
    switch (SortMark(model()->headerData(logicalIndex, orientation(), DataSetModel::SortMarkRole).toInt())) {
    case SortMark::None:
        option->sortIndicator = QStyleOptionHeader::None;
        break;
    case SortMark::Ascending:
        option->sortIndicator = QStyleOptionHeader::SortUp;
        break;
    case SortMark::Descending:
        option->sortIndicator = QStyleOptionHeader::SortDown;
        break;
    }
}

} // namespace nv
