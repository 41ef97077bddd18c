#pragma once

#include "GridContent.h"

#include <QString>
#include <functional>

namespace nv {

/// The file types a grid can be written as, in the order the save dialog lists them (the position
/// of the chosen entry selects the format; Xlsx came later and is last so the others keep theirs).
enum class GridFileFormat : quint8 { Xls, Csv, Html, Rtf, Text, Xlsx };

/// The save dialog's entry of a format ("Microsoft Excel (*.xls)", …).
QString gridFileFilter(GridFileFormat format);
/// Every format's filter entry in dialog order.
QStringList gridFileFilters();
/// The extension of a format without the dot ("xls", "csv", "htm", "rtf", "txt", "xlsx").
QString gridFileExtension(GridFileFormat format);

/// Reports progress while a file is written: rows written so far and the total. Returning false
/// cancels the writing.
using GridWriteProgress = std::function<bool(qint64 done, qint64 total)>;

/// How a write ended.
struct GridWriteResult {
    enum class Status : quint8 { Written, Cancelled, Failed };
    Status status = Status::Written;
    QString error; ///< Failed: what went wrong (for logs and tests; users see the window's message)
    bool ok() const { return status == Status::Written; }
};

/// Writes the grid's content as one file: a title row with the column titles, one row per record
/// with each cell's displayed text, then the footer rows. `sheetName` names the worksheet of xls and
/// xlsx files and titles html pages. The file is written under a temporary name beside `path` and
/// renamed at the end, so that a cancelled or failed write leaves no half-written file under `path`
/// (an existing file of that name is replaced only by a complete one).
GridWriteResult writeGridFile(const GridContent& content, GridFileFormat format, const QString& path,
                              const QString& sheetName, const GridWriteProgress& progress = {});

} // namespace nv
