#pragma once

#include "widgets/WaitCursor.h"

#include <QDialog>
#include <memory>
#include <utility>

namespace nv {

/// Creates a window of class `Form` (a QDialog) with `args` under the hourglass cursor, shows it
/// modally with the normal cursor, frees it, and returns whether it closed with OK (accepted).
template <typename Form, typename... Args> bool ShowModalForm(Args&&... args) {
    std::unique_ptr<Form> form;
    {
        WaitCursor wait;
        form = std::make_unique<Form>(std::forward<Args>(args)...);
    }
    return form->exec() == QDialog::Accepted;
}

} // namespace nv
