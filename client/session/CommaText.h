#pragma once

#include <QString>
#include <QStringList>

namespace nv {

/// The items joined by ",". An item that contains a blank, a comma, a double quote or a control
/// character is enclosed in double quotes with its inner double quotes doubled; a list of one empty
/// item gives two double quotes; an empty list gives an empty text.
QString commaText(const QStringList& items);

} // namespace nv
