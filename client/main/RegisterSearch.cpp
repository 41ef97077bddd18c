/*
 * Builds the SQL text for the register's quick search and for a selection of categories. The text
 * is split at blanks, each word becomes one condition chosen by its length and characters, and the
 * conditions are joined with "and". quickSearchSql then adds the category scope and a fixed order
 * by number. Typed text reaches the statement only through QuotedStr, after ftsString quoting or
 * like escaping.
 */
#include "RegisterSearch.h"

#include "client/data/SqlQuote.h"

#include <QRegularExpression>

namespace nv {

namespace {

// The columns the like fallback tests, each against the same pattern, joined with "or".
const char* const kSearchedColumns[] = {"ItemNO", "ItemName", "BgEmpoyee", "Config", "BZ"};

/// The word as an FTS5 string: in double quotes, inner double quotes doubled, so it is matched as it
/// stands and never read as query syntax.
QString ftsString(const QString& word) {
    // Example: the word he"llo becomes "he""llo". QuotedStr then wraps that again as an SQL string
    // literal.
    QString inner = word;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString likeCondition(const QString& word) {
    // like's own wildcards in the word are taken literally.
    QString escaped = word;
    // The backslash is escaped first, so the backslashes added before % and _ below are not
    // doubled a second time. Example: the word 5%_ becomes the pattern %5\%\_% .
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    const QString pattern = QuotedStr(QLatin1Char('%') + escaped + QLatin1Char('%'));
    QStringList parts;
    for (const char* column : kSearchedColumns)
        parts.append(QStringLiteral("%1 like %2 escape '\\'").arg(QLatin1String(column), pattern));
    return QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString wordCondition(const QString& word) {
    // The choice goes by the number of QChars. "abc" uses zc_ItemSearch. "ab", or two CJK
    // characters (which count as letters), use zc_ItemPairs, lower-cased first. "a", or "a-", fall
    // back to the like scan.
    if (word.size() >= 3)
        return QStringLiteral("rowid in (select rowid from zc_ItemSearch where zc_ItemSearch match %1)")
            .arg(QuotedStr(ftsString(word)));
    if (word.size() == 2 && word[0].isLetterOrNumber() && word[1].isLetterOrNumber())
        return QStringLiteral("rowid in (select rowid from zc_ItemPairs where zc_ItemPairs match %1)")
            .arg(QuotedStr(ftsString(word.toLower())));
    return likeCondition(word);
}

} // namespace

QString quickSearchCondition(const QString& text) {
    // Example: "  合同  2020 " yields two words, "合同" and "2020", and so two conditions joined by "
    // and ". A text of blanks only yields an empty string, which callers treat as "no search".
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList parts;
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts))
        parts.append(wordCondition(word));
    return parts.join(QStringLiteral(" and "));
}

QString categoryCondition(const QStringList& names) {
    // An empty list gives an empty string rather than "ItemType in ()". Callers check for that
    // before adding a where.
    if (names.isEmpty())
        return QString();
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(QuotedStr(name));
    return QStringLiteral("ItemType in (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Example: an empty text with categories {A} gives "select * from zc_Item where ItemType in ('A')
// order by ItemNO". The where clause appears only when at least one condition is non-empty.
QString quickSearchSql(const QString& text, const QStringList& categories) {
    QStringList conditions;
    if (const QString search = quickSearchCondition(text); !search.isEmpty())
        conditions.append(search);
    if (const QString scope = categoryCondition(categories); !scope.isEmpty())
        conditions.append(scope);
    QString sql = QStringLiteral("select * from zc_Item");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return sql + QStringLiteral(" order by ItemNO");
}

// Needs at least one name. stDBTree1Click passes categoryNames of a node whose key is non-empty,
// and that list always starts with the node's own name.
QString categoriesSql(const QStringList& categories) {
    return QStringLiteral("select * from zc_Item where ") + categoryCondition(categories) +
           QStringLiteral(" order by ItemNO");
}

} // namespace nv
