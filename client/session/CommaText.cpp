/*
 * Joins items into comma text and quotes only the items that need it: those with any character at
 * or below a blank, a comma, a double quote or a control character.
 */
#include "CommaText.h"

#include <algorithm>

namespace nv {

namespace {

bool needsQuotes(const QString& item) {
    return std::any_of(item.begin(), item.end(), [](QChar c) {
        return c.unicode() <= u' ' || c == QLatin1Char(',') || c == QLatin1Char('"') ||
               c.category() == QChar::Other_Control;
    });
}

QString quoted(QString item) {
    item.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + item + QLatin1Char('"');
}

} // namespace

QString commaText(const QStringList& items) {
    // A lone empty item would otherwise join to an empty text, which an empty list also gives.
    if (items.size() == 1 && items.constFirst().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items)
        parts.append(needsQuotes(item) ? quoted(item) : item);
    return parts.join(QLatin1Char(','));
}

} // namespace nv
