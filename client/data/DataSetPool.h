#pragma once

#include "dataset/ClientDataSet.h"

#include <memory>
#include <vector>

namespace nv {

class TData;

/// Temporary remote datasets for helpers that run one statement at a time. The pool grows by one
/// whenever every dataset in it is open and never shrinks; a pooled dataset is free while it is
/// closed. Dataset i is named "TMP" followed by i and is bound to the connection and provider of
/// the template dataset (the data module's Tmp), fetching all rows at once.
class DataSetPool {
public:
    explicit DataSetPool(const ClientDataSet& like) : m_like(like) {}
    DataSetPool(const DataSetPool&) = delete;
    DataSetPool& operator=(const DataSetPool&) = delete;

    /// The first closed dataset of the pool, or a new one when all are open.
    ClientDataSet& acquire();
    int size() const { return int(m_dataSets.size()); }
    ClientDataSet& at(int index) const { return *m_dataSets.at(std::size_t(index)); }

private:
    const ClientDataSet& m_like;
    std::vector<std::unique_ptr<ClientDataSet>> m_dataSets;
};

/// A closed dataset of the data module's pool. The caller sets its SQL text, opens or executes it,
/// and closes it when done (PooledDataSet does the closing).
ClientDataSet& GetPooledDataSet(TData& data);

/// A dataset taken from the pool for one scope: closed again when the scope ends, also on errors, so
/// that it goes back to the pool.
class PooledDataSet {
public:
    explicit PooledDataSet(TData& data) : m_dataSet(GetPooledDataSet(data)) {}
    ~PooledDataSet() { m_dataSet.close(); }
    PooledDataSet(const PooledDataSet&) = delete;
    PooledDataSet& operator=(const PooledDataSet&) = delete;

    ClientDataSet& operator*() const { return m_dataSet; }
    ClientDataSet* operator->() const { return &m_dataSet; }

    /// Sets the SQL text and opens the dataset.
    ClientDataSet& open(const QString& sql);

private:
    ClientDataSet& m_dataSet;
};

} // namespace nv
