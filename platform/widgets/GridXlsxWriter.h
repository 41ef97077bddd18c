#pragma once

#include "GridFileWriter.h"

namespace nv {

/// An Excel 2007 workbook (.xlsx, written with libxlsxwriter): one worksheet named `sheetName` with
/// the title row in bold, the records and the footer rows as texts, column widths from the grid's. A
/// worksheet holds 1,048,576 rows; longer content goes on in further worksheets ("name(2)", …).
GridWriteResult writeGridXlsx(const GridContent& content, const QString& path, const QString& sheetName,
                              const GridWriteProgress& progress);

} // namespace nv
