#pragma once

#include "GridFileWriter.h"

namespace nv {

/// An RTF document with one table: the title row in bold, the records, the footer rows; cell widths
/// from the grid's widths, the text in 宋体 (SimSun). Characters beyond ASCII are written as \uN
/// (16-bit units, so characters beyond the basic plane as their surrogate pair).
GridWriteResult writeGridRtf(const GridContent& content, const QString& path,
                             const GridWriteProgress& progress);

} // namespace nv
