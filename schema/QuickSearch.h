#pragma once

#include <QString>

namespace nv {

class Connection;

/// The quick-search index of the register: an FTS5 table with the trigram tokenizer over the item's
/// number, name, keeper, place and remark (terms of three characters or more, Chinese included), a
/// second FTS5 table of the pairs of neighbouring characters of the same texts (two-character terms),
/// and the triggers that keep both in step with zc_Item in the statement's own transaction.
/// Both tables are keyed by the item row's rowid.
QString quickSearchSchemaSql();

/// Whether the database has the quick-search index.
bool hasQuickSearch(Connection& connection);

/// Adds the quick-search index to an archive database that lacks it and fills it from the register, in
/// one transaction (so that two servers opening the same old account set cannot add it twice). Nothing
/// happens when it is there. Throws EngineError.
void ensureQuickSearch(Connection& connection);

} // namespace nv
