#pragma once

#include <QtGlobal>
#include <memory>
#include <vector>

namespace nv {

/// Where a row stands in the change log.
enum class RowStatus : quint8 {
    Unchanged, ///< as last received (or applied)
    Inserted,  ///< added locally, pending insert
    Modified,  ///< changed locally, pending update; its original buffer is kept
    Deleted,   ///< deleted locally, pending delete; kept (hidden) so that it can come back
    Removed,   ///< gone for good (an inserted row deleted or cancelled, a deletion applied)
    New,       ///< the record of an insert or append that has not been posted yet
};

/// The rows of a dataset: packed row buffers (see PackedValue.h) in a chunked arena, and per row
/// where its current buffer lies and its status. A row is known by its id (its position here),
/// which never changes while the dataset is open. Replacing a row's buffer appends a new one; the
/// old bytes stay until clear().
class RowStore {
public:
    struct Location {
        quint32 chunk = 0;
        quint32 offset = 0;
    };

    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    /// Copies a packed buffer into the arena.
    Location put(const uchar* data, qsizetype size);
    const uchar* at(Location location) const { return m_chunks[location.chunk].data.get() + location.offset; }

    /// Adds a row whose buffer lies at `location`; returns its id.
    int addRow(Location location, RowStatus status);
    int rowCount() const { return int(m_locations.size()); }

    const uchar* row(int id) const { return at(m_locations[size_t(id)]); }
    Location location(int id) const { return m_locations[size_t(id)]; }
    void setLocation(int id, Location location) { m_locations[size_t(id)] = location; }
    RowStatus status(int id) const { return RowStatus(m_status[size_t(id)]); }
    void setStatus(int id, RowStatus status) { m_status[size_t(id)] = quint8(status); }

    /// Drops every row and the arena.
    void clear();
    /// Bytes held: arena chunks and the per-row tables.
    qint64 bytesHeld() const;

private:
    struct Chunk {
        std::unique_ptr<uchar[]> data;
        quint32 capacity = 0;
        quint32 used = 0;
    };

    std::vector<Chunk> m_chunks;
    std::vector<Location> m_locations;
    std::vector<quint8> m_status;
};

} // namespace nv
