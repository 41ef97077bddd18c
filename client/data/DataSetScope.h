#pragma once

#include "dataset/ClientDataSet.h"

#include <QString>

namespace nv {

/// Closes a dataset when the scope ends, also on errors. The data module's shared datasets (Tmp and
/// its kind) are used by every window, so a helper that borrows one leaves it closed.
class ClosingGuard {
public:
    explicit ClosingGuard(ClientDataSet& dataSet) : m_dataSet(dataSet) {}
    ~ClosingGuard() { m_dataSet.close(); }
    ClosingGuard(const ClosingGuard&) = delete;
    ClosingGuard& operator=(const ClosingGuard&) = delete;

private:
    ClientDataSet& m_dataSet;
};

/// Closes the dataset, gives it a new command text and opens it again.
inline void reopenWith(ClientDataSet& dataSet, const QString& sql) {
    dataSet.close();
    dataSet.setCommandText(sql);
    dataSet.open();
}

} // namespace nv
