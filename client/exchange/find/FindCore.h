#pragma once

// The search of the find dialog without its window: the match rule and the walk over a dataset.

#include <QString>

namespace nv {

class ClientDataSet;

/// How the find dialog compares.
struct FindOptions {
    bool wholeWord = false;     ///< "全字匹配": the field's text must equal the search text
    bool caseSensitive = false; ///< "区分大小写"
};

/// Whether a field's text matches the search text: equal with wholeWord, else containing it; without
/// caseSensitive both are compared in upper case.
bool findTextMatches(const QString& fieldText, const QString& searchText, const FindOptions& options);

/// Moves `dataSet` to the first record, from the first one (or from the one after the current record
/// when `fromNext`), whose field `fieldName` matches. True when found; otherwise the dataset returns to
/// the record it stood on. The dataset's controls do not repaint during the walk.
bool findRecord(ClientDataSet& dataSet, const QString& fieldName, const QString& searchText,
                const FindOptions& options, bool fromNext);

} // namespace nv
