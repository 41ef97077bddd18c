#pragma once

#include "dataset/ClientDataSet.h"

namespace nv {

/// Copies every event handler of a dataset (open, close, edit, post, scroll, calculation, new record,
/// errors, filter, reconcile and the remote request events) into `saved`.
void SaveEvents(ClientDataSet& dataSet, DataSetEvents& saved);
/// Puts the handlers of `saved` back on the dataset, replacing whatever it has now.
void RestoreEvents(ClientDataSet& dataSet, const DataSetEvents& saved);
/// Removes every event handler of the dataset.
void ClearEvents(ClientDataSet& dataSet);

/// Work on a shared dataset without its own handlers: clears them for the guard's lifetime and puts
/// them back when it ends, also when the work throws.
class EventsSuspended {
public:
    explicit EventsSuspended(ClientDataSet& dataSet);
    ~EventsSuspended();
    EventsSuspended(const EventsSuspended&) = delete;
    EventsSuspended& operator=(const EventsSuspended&) = delete;

private:
    ClientDataSet& m_dataSet;
    DataSetEvents m_saved;
};

} // namespace nv
