#pragma once

class QWidget;

namespace nv {

/// Makes Enter in the form's input controls move the focus to the next control in the tab order
/// instead of confirming the form (what a form that previews its keys does). Enter on a button still
/// presses it; read-only grids and lists pass the focus on as well. Applies to the controls the form
/// holds when it is called.
void installEnterMovesFocus(QWidget* form);

} // namespace nv
