#pragma once

#include "GridFileWriter.h"

namespace nv {

/// Plain text: cells separated by a tab, rows by CR LF, UTF-8 with a byte-order mark (editors and
/// spreadsheet programs on Windows then read Chinese text as UTF-8 instead of the local code page).
/// A tab or line break inside a cell becomes a space: a plain text file has no way to keep it.
GridWriteResult writeGridText(const GridContent& content, const QString& path,
                              const GridWriteProgress& progress);

} // namespace nv
