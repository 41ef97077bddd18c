#pragma once

#include "GridFileWriter.h"

namespace nv {

/// An HTML page (UTF-8) with one table: the title row as header cells, the records, the footer rows.
/// Texts are escaped; line breaks inside a cell become <br>. `title` titles the page.
GridWriteResult writeGridHtml(const GridContent& content, const QString& path, const QString& title,
                              const GridWriteProgress& progress);

} // namespace nv
