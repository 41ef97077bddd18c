/*
 * Maps each GridFileFormat to its save-dialog filter, its extension and its writer. The Formats
 * table drives the filter list and the extension lookup through entry(). writeGridFile() switches
 * on the format and passes the sheet name only to writers that take one.
 */
#include "GridFileWriter.h"

#include "GridCsvWriter.h"
#include "GridHtmlWriter.h"
#include "GridRtfWriter.h"
#include "GridTextWriter.h"
#include "GridXlsWriter.h"
#include "GridXlsxWriter.h"

#include <array>

namespace nv {

namespace {

struct FormatEntry {
    GridFileFormat format;
    const char* label; // dialog label (UTF-8)
    const char* extension;
};

// The save dialog's list, in its order. Each entry lists the extension in both cases, so that the
// dialog shows REPORT.XLS as well as report.xls on file systems that tell them apart.
constexpr std::array<FormatEntry, 6> Formats{{
    {GridFileFormat::Xls, "Microsoft Excel", "xls"},
    {GridFileFormat::Csv, "Comma separated values", "csv"},
    {GridFileFormat::Html, "HTML file", "htm"},
    {GridFileFormat::Rtf, "Rich Text Format", "rtf"},
    {GridFileFormat::Text, "Text files", "txt"},
    {GridFileFormat::Xlsx, "Excel 2007 工作簿", "xlsx"},
}};

// A format not in the table falls back to the first entry, Xls, so every lookup returns an entry.
const FormatEntry& entry(GridFileFormat format) {
    for (const FormatEntry& candidate : Formats) {
        if (candidate.format == format)
            return candidate;
    }
    return Formats.front();
}

} // namespace

QString gridFileFilter(GridFileFormat format) {
    const FormatEntry& found = entry(format);
    const QString extension = QString::fromLatin1(found.extension);
    // Example: Csv gives "Comma separated values (*.csv *.CSV)".
    return QStringLiteral("%1 (*.%2 *.%3)")
        .arg(QString::fromUtf8(found.label), extension, extension.toUpper());
}

QStringList gridFileFilters() {
    QStringList filters;
    // Built from the table, whose order matches the enum's, so a dialog position maps to the same
    // format.
    for (const FormatEntry& candidate : Formats)
        filters.append(gridFileFilter(candidate.format));
    return filters;
}

QString gridFileExtension(GridFileFormat format) {
    return QString::fromLatin1(entry(format).extension);
}

GridWriteResult writeGridFile(const GridContent& content, GridFileFormat format, const QString& path,
                              const QString& sheetName, const GridWriteProgress& progress) {
    // Csv, Rtf and Text files have no sheet, so sheetName is not passed to them.
    switch (format) {
    case GridFileFormat::Xls:
        return writeGridXls(content, path, sheetName, progress);
    case GridFileFormat::Csv:
        return writeGridCsv(content, path, progress);
    case GridFileFormat::Html:
        return writeGridHtml(content, path, sheetName, progress);
    case GridFileFormat::Rtf:
        return writeGridRtf(content, path, progress);
    case GridFileFormat::Text:
        return writeGridText(content, path, progress);
    case GridFileFormat::Xlsx:
        return writeGridXlsx(content, path, sheetName, progress);
    }
    // Reached only for a value outside the enum, since every case returns.
    GridWriteResult unknown;
    unknown.status = GridWriteResult::Status::Failed;
    unknown.error = QStringLiteral("Unknown file type");
    return unknown;
}

} // namespace nv
