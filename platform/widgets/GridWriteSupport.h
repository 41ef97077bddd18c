#pragma once

// What every grid file writer shares: the rows in file order, progress reporting with cancellation,
// a file written under a temporary name and renamed when complete, and worksheet names.

#include "GridFileWriter.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <functional>
#include <vector>

namespace nv {

/// The rows under the title row, in file order: the records, then the footer rows.
int gridBodyRows(const GridContent& content);
/// A cell of a row under the title row (see gridBodyRows()).
QString gridBodyCell(const GridContent& content, int bodyRow, int column);
/// The row is a footer row.
bool gridBodyRowIsFooter(const GridContent& content, int bodyRow);

GridWriteResult gridWriteFailed(const QString& error);
GridWriteResult gridWriteCancelled();

/// Counts the rows written and reports them about every 1,000 rows, and once at the end.
class GridRowProgress {
public:
    GridRowProgress(const GridWriteProgress& callback, qint64 total);
    /// One more row written; false when the callback asked to stop.
    bool advance();
    /// Every row written: reports done == total; false when the callback asked to stop.
    bool finish();

private:
    const GridWriteProgress& m_callback;
    qint64 m_total;
    qint64 m_done = 0;
};

/// Checks that the folder of `path` exists; empty when it does, else the error text.
QString gridTargetFolderError(const QString& path);

/// A file written through QSaveFile: bytes collect in a buffer that goes to disk in large pieces;
/// commit() renames the complete file over `path`. Without commit() nothing reaches `path`.
class GridFileSink {
public:
    explicit GridFileSink(const QString& path);
    /// False when the temporary file cannot be created; error() says why.
    bool open();
    /// Where the bytes are appended; call flushIfFull() now and then.
    QByteArray& buffer() { return m_buffer; }
    /// Writes the buffer once it holds a large piece; false on a write error.
    bool flushIfFull();
    /// Writes the rest and renames the file over `path`; false on a write or rename error.
    bool commit();
    const QString& error() const { return m_error; }

private:
    bool flush();

    QString m_path;
    QSaveFile m_file;
    QByteArray m_buffer;
    QString m_error;
};

/// Writes a text-like file through a GridFileSink: `head`, then `writeRow(out, -1)` for the title row
/// and `writeRow(out, bodyRow)` for each body row, then `tail`. Reports progress and stops when it is
/// cancelled; nothing reaches `path` unless every row was written.
GridWriteResult writeGridThroughSink(const QString& path, const GridContent& content,
                                     const GridWriteProgress& progress, const QByteArray& head,
                                     const std::function<void(QByteArray& out, int bodyRow)>& writeRow,
                                     const QByteArray& tail);

/// A temporary file beside `path` for libraries that write by file name: created empty (so the name is
/// ours), removed when this object goes unless commit() renamed it over `path`.
class GridTempFile {
public:
    explicit GridTempFile(const QString& path);
    ~GridTempFile();
    GridTempFile(const GridTempFile&) = delete;
    GridTempFile& operator=(const GridTempFile&) = delete;

    /// False when no temporary file could be created; error() says why.
    bool create();
    const QString& fileName() const { return m_temp; }
    /// Renames the temporary file over `path` (replacing an existing file); false on failure.
    bool commit();
    const QString& error() const { return m_error; }

private:
    QString m_path;
    QString m_temp;
    QString m_error;
    bool m_committed = false;
};

/// A worksheet's name as Excel accepts it: without []:*?/\ and without apostrophes at its ends,
/// never empty, at most 31 characters with the suffix "(n)" of the n-th sheet (n > 1) kept whole.
QString excelSheetName(const QString& name, int sheetNumber = 1);

/// The body rows one worksheet holds: a title row and up to (row limit − 1) body rows each.
struct GridSheetPart {
    int firstBodyRow = 0;
    int bodyRows = 0;
};
/// Splits the body rows into worksheets of at most `rowLimit` rows (title row included); always at
/// least one worksheet.
std::vector<GridSheetPart> gridSheetParts(const GridContent& content, int rowLimit);

} // namespace nv
