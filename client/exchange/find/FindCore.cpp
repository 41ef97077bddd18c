/*
 * Holds the find dialog's search logic with no window attached. findTextMatches decides whether
 * one field text matches. findRecord walks a ClientDataSet record by record with that test and
 * leaves the dataset on the first hit. If nothing matches, it returns the dataset to where it
 * started.
 */
#include "FindCore.h"

#include "dataset/ClientDataSet.h"

namespace nv {

namespace {

/// Disables a dataset's controls for a scope.
class ControlsFrozen {
public:
    explicit ControlsFrozen(ClientDataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.disableControls(); }
    // Runs on every return of findRecord, including the early `return true`, so the controls are
    // always switched back on.
    ~ControlsFrozen() { m_dataSet.enableControls(); }
    ControlsFrozen(const ControlsFrozen&) = delete;
    ControlsFrozen& operator=(const ControlsFrozen&) = delete;

private:
    ClientDataSet& m_dataSet;
};

} // namespace

bool findTextMatches(const QString& fieldText, const QString& searchText, const FindOptions& options) {
    // Without caseSensitive both sides are upper-cased, so "abc" contains "B" ("ABC" contains
    // "B").
    const QString field = options.caseSensitive ? fieldText : fieldText.toUpper();
    const QString wanted = options.caseSensitive ? searchText : searchText.toUpper();
    return options.wholeWord ? field == wanted : field.contains(wanted);
}

bool findRecord(ClientDataSet& dataSet, const QString& fieldName, const QString& searchText,
                const FindOptions& options, bool fromNext) {
    if (!dataSet.active())
        return false;
    // The field is looked up once; displayText() then reads whichever record the walk is standing
    // on.
    const Field& field = dataSet.fieldByName(fieldName);
    ControlsFrozen frozen(dataSet);
    const Bookmark start = dataSet.bookmark();
    if (fromNext)
        dataSet.next();
    else
        dataSet.first();
    // next() on the last record stays there and reports the end.
    for (; !dataSet.eof() && !dataSet.isEmpty(); dataSet.next()) {
        if (findTextMatches(field.displayText(), searchText, options))
            return true;
    }
    // A bookmark is only jumped to while the dataset still accepts it.
    if (start.isValid() && dataSet.bookmarkValid(start))
        dataSet.gotoBookmark(start);
    return false;
}

} // namespace nv
