#include "RemoteStatement.h"

#include "CommandLine.h"
#include "ResultText.h"
#include "StatementKind.h"
#include "wire/RemoteConnection.h"

namespace nv::nvctl {

namespace {

/// The generic provider of the main object that runs any statement of the account database.
const QString kProvider = QStringLiteral("pTmp");
/// Rows per packet, and packets the server sends back to back per fetch.
constexpr int kPacketRows = 500;
constexpr int kReadAhead = 4;

bool isDeferred(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<wire::DeferredValue>();
}

bool isLargeObject(FieldType type) {
    return type == FieldType::Memo || type == FieldType::Blob;
}

/// Prints the rows of a result as their packets come in, fetching the values the server held back.
class RowSink {
public:
    RowSink(wire::RemoteConnection& connection, const ColumnList& columns, ResultFormat format)
        : m_connection(connection), m_columns(columns), m_printer(format, columns) {
        for (const ColumnInfo& column : columns)
            m_keyed = m_keyed || column.has(ColumnKey);
    }

    void add(const QVector<wire::Row>& rows) {
        QStringList cells;
        for (const wire::Row& row : rows) {
            cells.clear();
            for (int i = 0; i < m_columns.size(); ++i) {
                const QVariant value = row.value(i);
                cells.append(
                    resultText(isDeferred(value) ? deferredValue(row, i) : value, m_columns.at(i).type));
            }
            m_printer.addRow(cells);
        }
    }

    void finish() { m_printer.finish(); }

private:
    /// The value the server held back, located by the key columns of the row when the result has
    /// some, otherwise by all its values that are no memo or blob.
    QVariant deferredValue(const wire::Row& row, int column) {
        wire::BlobRequest request;
        request.provider = kProvider;
        request.column = m_columns.at(column).name;
        for (int i = 0; i < m_columns.size(); ++i) {
            const ColumnInfo& info = m_columns.at(i);
            const bool locates = m_keyed ? info.has(ColumnKey) : !isLargeObject(info.type);
            if (locates && !isDeferred(row.value(i)))
                request.locate.insert(info.name, row.value(i));
        }
        if (request.locate.isEmpty())
            throw CommandFailure(
                QStringLiteral("The server sends the values of %1 (a memo or blob column) only "
                               "for rows it can locate: select the table's key columns, or "
                               "some of its other columns, too.")
                    .arg(request.column));
        return m_connection.fetchBlob(request);
    }

    wire::RemoteConnection& m_connection;
    ColumnList m_columns;
    ResultPrinter m_printer;
    bool m_keyed = false;
};

} // namespace

void runRemoteStatement(wire::RemoteConnection& connection, const QString& sql, ResultFormat format) {
    if (!returnsRows(sql)) {
        printRowsAffected(connection.execute(wire::ExecuteRequest{kProvider, sql, {}}));
        return;
    }
    const wire::OpenAnswer answer = connection.open(wire::OpenRequest{kProvider, sql, {}, kPacketRows});
    RowSink sink(connection, answer.columns, format);
    sink.add(answer.rows);
    bool last = answer.last;
    while (!last) {
        const wire::FetchAnswer packets = connection.fetch(kProvider, kReadAhead);
        sink.add(packets.rows);
        last = packets.last;
    }
    sink.finish();
}

} // namespace nv::nvctl
