/*
 * Saves, replaces and restores a dataset's whole handler set by assigning its events() structure.
 * EventsSuspended pairs saving and clearing in its constructor with restoring in its destructor.
 */
#include "DataSetEventsSaver.h"

namespace nv {

void SaveEvents(ClientDataSet& dataSet, DataSetEvents& saved) {
    saved = dataSet.events();
}

void RestoreEvents(ClientDataSet& dataSet, const DataSetEvents& saved) {
    dataSet.events() = saved;
}

void ClearEvents(ClientDataSet& dataSet) {
    dataSet.events() = DataSetEvents{};
}

EventsSuspended::EventsSuspended(ClientDataSet& dataSet) : m_dataSet(dataSet) {
    SaveEvents(m_dataSet, m_saved);
    // Saving comes before clearing; in the other order the restored set would be empty.
    ClearEvents(m_dataSet);
}

EventsSuspended::~EventsSuspended() {
    RestoreEvents(m_dataSet, m_saved);
}

} // namespace nv
