#pragma once

#include "GridFileWriter.h"

namespace nv {

/// Comma-separated values: UTF-8 with a byte-order mark (so that spreadsheet programs take it as
/// UTF-8), every cell in double quotes with inner quotes doubled, rows ended by CR LF. Line breaks
/// inside a cell stay inside its quotes.
GridWriteResult writeGridCsv(const GridContent& content, const QString& path,
                             const GridWriteProgress& progress);

} // namespace nv
