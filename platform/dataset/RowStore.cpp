/*
 * Keeps row buffers in a list of arena chunks, with two parallel per-row tables (location and
 * status) indexed by row id. put copies bytes into the last chunk and returns where they landed;
 * that location is then handed to addRow for a new row or setLocation for a replaced buffer. clear
 * frees everything, and bytesHeld adds up capacities rather than bytes used.
 */
#include "RowStore.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace nv {

namespace {

/// Arena chunks hold many rows each; a row larger than this gets a chunk of its own.
constexpr quint32 kChunkSize = 1u << 20;

} // namespace

RowStore::Location RowStore::put(const uchar* data, qsizetype size) {
    if (size < 0 || quint64(size) > quint64(std::numeric_limits<quint32>::max()))
        throw std::length_error("row too large");
    const quint32 bytes = quint32(size);
    // Only the last chunk is written to; when a row does not fit, the rest of that chunk stays
    // unused.
    if (m_chunks.empty() || m_chunks.back().capacity - m_chunks.back().used < bytes) {
        Chunk chunk;
        // A row of 1,572,864 bytes gets a chunk of exactly that size, while smaller rows share a
        // 1,048,576-byte chunk.
        chunk.capacity = std::max(kChunkSize, bytes);
        chunk.data = std::make_unique_for_overwrite<uchar[]>(chunk.capacity);
        m_chunks.push_back(std::move(chunk));
    }
    Chunk& chunk = m_chunks.back();
    const Location location{quint32(m_chunks.size() - 1), chunk.used};
    // Skipping the copy for an empty row keeps memcpy from ever being called with a null source.
    if (bytes > 0)
        std::memcpy(chunk.data.get() + chunk.used, data, bytes);
    chunk.used += bytes;
    return location;
}

int RowStore::addRow(Location location, RowStatus status) {
    m_locations.push_back(location);
    m_status.push_back(quint8(status));
    return int(m_locations.size() - 1);
}

void RowStore::clear() {
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_locations.clear();
    m_locations.shrink_to_fit();
    m_status.clear();
    m_status.shrink_to_fit();
}

qint64 RowStore::bytesHeld() const {
    qint64 bytes = 0;
    for (const Chunk& chunk : m_chunks)
        bytes += chunk.capacity;
    bytes += qint64(m_locations.capacity() * sizeof(Location));
    bytes += qint64(m_status.capacity());
    return bytes;
}

} // namespace nv
