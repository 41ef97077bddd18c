#pragma once

#include "MainCommands.h"

#include <QIcon>

namespace nv {

/// The picture of a main-window command for its tool button and menu entry: from the desktop's icon
/// theme when it has one, else one of the style's standard pictures. Null for commands without one.
QIcon mainCommandIcon(MainCommand command);

} // namespace nv
