#pragma once

class QWidget;

namespace nv {

/// Moves a window to the centre of the screen it is on (the primary screen when it has none yet).
void centreOnScreen(QWidget* window);

} // namespace nv
