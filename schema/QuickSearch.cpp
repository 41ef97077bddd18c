/*
 * Creates and maintains a full-text quick-search index over zc_Item with SQLite FTS5.
 * quickSearchSchemaSql returns the statements for two virtual tables and three triggers, all fed
 * the same five columns. hasQuickSearch counts those five objects. ensureQuickSearch checks first,
 * then checks again inside a transaction, clears any partial leftovers, creates the objects and
 * fills both tables from the existing rows.
 */
#include "QuickSearch.h"

#include "engine/Engine.h"

namespace nv {

namespace {

// The texts searched: number, name, keeper, place, remark.
const char* const kColumns = "ItemNO, ItemName, BgEmpoyee, Config, BZ";
// Both value lists must name the kColumns columns in the same order, because each INSERT pairs
// values with columns by position.
const char* const kNewValues = "new.ItemNO, new.ItemName, new.BgEmpoyee, new.Config, new.BZ";
const char* const kOldValues = "old.ItemNO, old.ItemName, old.BgEmpoyee, old.Config, old.BZ";

} // namespace

QString quickSearchSchemaSql() {
    const QString columns = QString::fromLatin1(kColumns);
    const QString added = QString::fromLatin1(kNewValues);
    const QString removed = QString::fromLatin1(kOldValues);
    // The trigram table reads its texts from zc_Item (external content); the pair table keeps no texts
    // (contentless), so a removal hands it the pairs it indexed.
    const QString addRow =
        QStringLiteral("INSERT INTO zc_ItemSearch(rowid, %1) VALUES (new.rowid, %2); "
                       "INSERT INTO zc_ItemPairs(rowid, pairs) VALUES (new.rowid, nv_pairs(%2));")
            .arg(columns, added);
    // The FTS5 'delete' command on an external-content or contentless table must be given the
    // values that were indexed. So the old row's texts are passed, and nv_pairs recomputes the
    // same pairs from them.
    const QString removeRow =
        QStringLiteral(
            "INSERT INTO zc_ItemSearch(zc_ItemSearch, rowid, %1) VALUES ('delete', old.rowid, %2); "
            "INSERT INTO zc_ItemPairs(zc_ItemPairs, rowid, pairs) VALUES ('delete', old.rowid, "
            "nv_pairs(%2));")
            .arg(columns, removed);
    // The update trigger removes before it adds: the old values must leave the index before the
    // new ones enter under the same rowid.
    return QStringLiteral(
               "CREATE VIRTUAL TABLE IF NOT EXISTS zc_ItemSearch USING fts5(%1, content='zc_Item', "
               "tokenize='trigram');\n"
               "CREATE VIRTUAL TABLE IF NOT EXISTS zc_ItemPairs USING fts5(pairs, content='', "
               "tokenize='unicode61');\n"
               "CREATE TRIGGER IF NOT EXISTS zc_Item_search_ai AFTER INSERT ON zc_Item BEGIN %2 END;\n"
               "CREATE TRIGGER IF NOT EXISTS zc_Item_search_ad AFTER DELETE ON zc_Item BEGIN %3 END;\n"
               "CREATE TRIGGER IF NOT EXISTS zc_Item_search_au AFTER UPDATE ON zc_Item BEGIN %3 %2 END;\n")
        .arg(columns, addRow, removeRow);
}

bool hasQuickSearch(Connection& connection) {
    auto query = connection.prepareNative(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'trigger') AND name IN "
        "('zc_ItemSearch', 'zc_ItemPairs', 'zc_Item_search_ai', 'zc_Item_search_ad', 'zc_Item_search_au')"));
    // count(*) always yields one row. Only all five objects count as present, so a partial set is
    // reported as missing and rebuilt by ensureQuickSearch.
    return query->step() && query->int64(0) == 5;
}

void ensureQuickSearch(Connection& connection) {
    if (hasQuickSearch(connection))
        return;
    connection.begin();
    try {
        // Another server may have added it while this one waited for the write lock.
        if (!hasQuickSearch(connection)) {
            // The drops come first because the CREATE ... IF NOT EXISTS statements would leave any
            // leftover object as it is.
            connection.executeScript(QStringLiteral(
                "DROP TRIGGER IF EXISTS zc_Item_search_ai; DROP TRIGGER IF EXISTS zc_Item_search_ad; "
                "DROP TRIGGER IF EXISTS zc_Item_search_au; DROP TABLE IF EXISTS zc_ItemSearch; "
                "DROP TABLE IF EXISTS zc_ItemPairs;"));
            connection.executeScript(quickSearchSchemaSql());
            // 'rebuild' rereads every zc_Item row into the trigram table. The contentless pair
            // table has nothing to rebuild from, so its rows are inserted directly.
            connection.executeScript(
                QStringLiteral(
                    "INSERT INTO zc_ItemSearch(zc_ItemSearch) VALUES ('rebuild');"
                    "INSERT INTO zc_ItemPairs(rowid, pairs) SELECT rowid, nv_pairs(%1) FROM zc_Item;")
                    .arg(QString::fromLatin1(kColumns)));
        }
        connection.commit();
    } catch (...) {
        // Any failure undoes the drops and the creates alike, then is rethrown to the caller.
        connection.rollback();
        throw;
    }
}

} // namespace nv
