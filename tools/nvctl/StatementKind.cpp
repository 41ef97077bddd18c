/*
 * Decides from the statement text alone whether a statement yields rows. firstKeyword skips
 * leading blanks, opening parentheses and comments, then takes the run of letters, digits and
 * underscores; returnsRows compares that run with select and transform.
 */
#include "StatementKind.h"

namespace nv::nvctl {

QString firstKeyword(QStringView sql) {
    qsizetype i = 0;
    const qsizetype size = sql.size();
    while (i < size) {
        const QChar c = sql[i];
        if (c.isSpace() || c == QLatin1Char('(')) {
            ++i;
        } else if (sql.mid(i).startsWith(QLatin1String("--"))) {
            while (i < size && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (sql.mid(i).startsWith(QLatin1String("/*"))) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? size : end + 2;
        } else {
            break;
        }
    }
    const qsizetype start = i;
    while (i < size && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_')))
        ++i;
    return sql.mid(start, i - start).toString().toLower();
}

bool returnsRows(QStringView sql) {
    const QString keyword = firstKeyword(sql);
    return keyword == QLatin1String("select") || keyword == QLatin1String("transform");
}

} // namespace nv::nvctl
