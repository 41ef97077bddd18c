#pragma once

#include "core/ColumnInfo.h"
#include "engine/Engine.h"
#include "wire/Protocol.h"

#include <QVector>
#include <functional>
#include <memory>

namespace nv {

/// The open result of a provider's query: the running statement, the columns it delivers and where
/// each comes from in the statement. Rows are read in packets; the statement is released as soon as
/// its last row has been read. Blob and memo columns of the base table are deferred: a packet carries
/// wire::DeferredValue for them (null stays null) and the client fetches the value on request.
///
/// A fast packet encoder reads the rows itself: readPacket() calls it once per row while statement()
/// stands on that row, and it reads the delivered column i from statement column sourceColumn(i)
/// through the raw accessors (kind, int64, real, utf8, bytes), honouring deferredMask() and
/// withheldMask().
///
/// A delivered column whose values come from a withheld table column (isWithheldColumn: the password
/// hashes), under whatever name or through whatever view or sub-select, is delivered as null.
class ProviderCursor {
public:
    /// Takes a statement that has been bound but not stepped; runs it to its first row (engine errors
    /// are thrown from here). `sourceColumns[i]` is the statement column of delivered column i;
    /// `deferred[i]` marks deferred columns. The delivered descriptions are taken from the statement
    /// after its first row (expression columns get their type from it), with `flags[i]` applied.
    ProviderCursor(std::unique_ptr<Statement> statement, QVector<int> sourceColumns, QVector<bool> deferred,
                   QVector<std::uint8_t> flags);
    ~ProviderCursor();
    ProviderCursor(const ProviderCursor&) = delete;
    ProviderCursor& operator=(const ProviderCursor&) = delete;

    const ColumnList& columns() const { return m_columns; }
    int sourceColumn(int delivered) const { return m_sourceColumns[delivered]; }
    const QVector<int>& sourceColumns() const { return m_sourceColumns; }
    const QVector<bool>& deferredMask() const { return m_deferred; }
    /// Per delivered column: its values never leave the server, every value is written as null.
    const QVector<bool>& withheldMask() const { return m_withheld; }

    /// The statement, standing on the next row to deliver; null once every row has been read.
    const Statement* statement() const { return m_statement.get(); }
    /// True when every row has been read (the statement is released then).
    bool atEnd() const { return !m_statement; }

    /// Reads up to `maxRows` rows (-1: all that remain), calling `onRow` for each while the statement
    /// stands on it. Returns the number of rows read. Engine errors while stepping are thrown; the
    /// cursor is at its end afterwards.
    int readPacket(int maxRows, const std::function<void(const Statement&)>& onRow);

    /// readPacket() into rows of QVariant values (wire::DeferredValue for deferred values).
    QVector<wire::Row> readRows(int maxRows);

    /// The values of the row the statement stands on, in delivered order.
    wire::Row currentRow() const;

private:
    void advance();

    std::unique_ptr<Statement> m_statement;
    QVector<int> m_sourceColumns;
    QVector<bool> m_deferred;
    QVector<bool> m_withheld;
    ColumnList m_columns;
};

} // namespace nv
