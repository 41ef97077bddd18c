/*
 * Hands out reusable temporary datasets; a dataset counts as free whenever it is closed, so a
 * caller gives one back by closing it.
 */
#include "DataSetPool.h"

#include "Dm.h"

namespace nv {

ClientDataSet& DataSetPool::acquire() {
    for (const auto& dataSet : m_dataSets)
        if (!dataSet->active())
            return *dataSet;
    // The name uses the size before the push, so the fourth dataset created is "TMP3".
    auto dataSet =
        std::make_unique<ClientDataSet>(QStringLiteral("TMP") + QString::number(m_dataSets.size()));
    // Takes the connection and provider from the template as they are now, not when the pool was
    // made.
    dataSet->setRemoteServer(m_like.remoteServer());
    dataSet->setProviderName(m_like.providerName());
    dataSet->setPacketRecords(-1);
    m_dataSets.push_back(std::move(dataSet));
    return *m_dataSets.back();
}

ClientDataSet& GetPooledDataSet(TData& data) {
    return data.pool().acquire();
}

ClientDataSet& PooledDataSet::open(const QString& sql) {
    // Closes first so that the new command text takes effect on a fresh open.
    m_dataSet.close();
    m_dataSet.setCommandText(sql);
    m_dataSet.open();
    return m_dataSet;
}

} // namespace nv
