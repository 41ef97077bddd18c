#pragma once

#include "widgets/GridPrintLayout.h"

#include <QString>

namespace nv {

class DBGridEh;
class GridContent;

/// How a printed grid fits the page width (the statistics window scales its columns; every other
/// window lets the rows grow to their text).
using PrintFit = GridPrintFit;

/// Shows the print preview of every row of the grid, modally: the caption as page header (with a
/// rule under it unless `headerRule` is false) and "第n页，共m页" as page footer. Printing, the
/// choice of printer and the page setup are reached from the preview, which lays the pages out
/// again whenever it repaints (after a page setup, another orientation or paper).
void PrintGrid(const QString& caption, DBGridEh& grid, PrintFit fit = PrintFit::RowsGrowToText,
               bool headerRule = true);

/// The printer's document name for a caption. Qt's print dialog proposes the document name as the PDF's
/// file name with whatever follows its last dot taken for an extension and replaced: a caption such as
/// "档案管理系统V1.0" gets ".pdf" added, so that the proposed name is "档案管理系统V1.0.pdf".
QString printDocumentName(const QString& caption);

/// Prints the content with PrintGrid's page layout into a PDF file. False when the file could not
/// be written.
bool renderGridToPdf(const QString& caption, const GridContent& content, const QString& pdfPath,
                     PrintFit fit = PrintFit::RowsGrowToText, bool headerRule = true);

} // namespace nv
