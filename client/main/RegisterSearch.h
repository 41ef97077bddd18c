#pragma once

// The register statements of the quick search and of a category with its sub-categories, without a
// window. Every text the user typed is quoted, so it never changes what the statement does.

#include <QString>
#include <QStringList>

namespace nv {

/// The condition of a quick search: every word of the text (separated by blanks) must occur in the
/// item's number, name, keeper, place or remark, in any letter case. Words of three characters or more
/// use the trigram index, words of two letters or digits the index of character pairs, anything else
/// a scan with like. Empty for a text without words.
QString quickSearchCondition(const QString& text);

/// "ItemType in (...)" over the category names, each quoted; empty for no names.
QString categoryCondition(const QStringList& names);

/// The register statement of a quick search, limited to the categories named (none: everywhere),
/// ordered by number.
QString quickSearchSql(const QString& text, const QStringList& categories = {});

/// The register statement of the named categories (a category with all categories below it).
QString categoriesSql(const QStringList& categories);

} // namespace nv
