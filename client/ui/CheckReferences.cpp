/*
 * Turns FindReferences' optional message into a yes or no for the caller, and shows the message
 * when there is one.
 */
#include "CheckReferences.h"

#include "client/data/ReferenceCheck.h"
#include "widgets/MessageBox.h"

namespace nv {

bool CheckReferences(TData& data, const QString& kind, const QString& key, QWidget* parent) {
    const std::optional<QString> message = FindReferences(data, kind, key);
    if (!message)
        return false;
    showWarning(parent, *message, QStringLiteral("资料删除失败"));
    return true;
}

} // namespace nv
