#pragma once

#include <QStringList>
#include <QVariantList>
#include <functional>

class QWidget;

namespace nv {

class ClientDataSet;
class DBGridEh;

/// Fetches every row of the dataset that has not arrived yet, under the wait cursor. When it takes
/// longer than the progress delay, a progress window with a Cancel button shows how many rows are in;
/// Cancel stops after the round trip under way (the rows received stay). True when every row is in.
bool fetchAllRows(QWidget* parent, ClientDataSet& dataSet);

/// Fetches further rows as fetchAllRows does until `enough` (asked after each round trip) says so,
/// every row is in, or Cancel is pressed. The dataset's observers read the rows once at the end.
void fetchRowsUntil(QWidget* parent, ClientDataSet& dataSet, const std::function<bool()>& enough);

/// Goes to the first row whose fields equal `values` (compared as the dataset holds them), fetching
/// further rows as fetchRowsUntil does. False, with the current row unchanged, when no row matches
/// or Cancel was pressed.
bool locateFetching(QWidget* parent, ClientDataSet& dataSet, const QStringList& fieldNames,
                    const QVariantList& values);

/// How long fetching runs before its progress window shows, in milliseconds (one second unless set;
/// tests set 0).
void setFetchProgressDelay(int milliseconds);

/// Makes the end of a long grid reachable at once: Ctrl+End in the grid, End on its vertical scroll
/// bar (key or the bar's context menu) and a drag of the bar to the bottom first fetch every remaining
/// row (fetchAllRows), then show the last row. Without this a grid fetches one packet each time its
/// view reaches the last row received.
void installFetchToEnd(DBGridEh& grid);

} // namespace nv
