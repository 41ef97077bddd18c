#pragma once

#include "GridFileWriter.h"

namespace nv {

/// An Excel 97–2003 workbook (BIFF8 in an OLE2 container): one worksheet named `sheetName` with the
/// title row in bold, the records and the footer rows as texts, column widths from the grid's. A
/// worksheet holds 65,536 rows; longer content goes on in further worksheets ("name(2)", …), each
/// starting with the title row again. A cell holds at most 8,192 characters (the longest text that
/// every xls reader takes); longer texts are cut.
GridWriteResult writeGridXls(const GridContent& content, const QString& path, const QString& sheetName,
                             const GridWriteProgress& progress);

} // namespace nv
