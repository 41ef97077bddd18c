#pragma once

#include <QIcon>
#include <QList>

namespace nv {

/// The tree's four standard images, drawn by code: 0 open folder, 1 closed folder, 2 leaf,
/// 3 selected leaf.
QList<QIcon> defaultTreeImages();

/// One icon that shows `normal` and, while its item is selected, `selected` (either may be null:
/// nothing is drawn then).
QIcon pairedIcon(const QIcon& normal, const QIcon& selected);

} // namespace nv
