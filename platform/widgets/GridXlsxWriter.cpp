/*
 * Writes the grid as an xlsx workbook through libxlsxwriter. The library writes by file name, so
 * the workbook goes to a GridTempFile beside the target and is renamed over it only after
 * workbook_close() succeeds. The title row uses one bold, centred format. Each column gets two
 * formats carrying its alignment: plain for records, bold for footer rows. On any error or
 * cancellation, the Workbook and GridTempFile destructors discard the unfinished file.
 */
#include "GridXlsxWriter.h"

#include "GridWriteSupport.h"

#include <vector>
#include <xlsxwriter.h>

namespace nv {

namespace {

constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
// Longer texts are cut to this many UTF-16 units: a 40,000-character text keeps its first 32,767.
constexpr int MaxTextLength = 32767;
constexpr double DigitPixels = 7.0;

QString libraryError(lxw_error error) {
    return QStringLiteral("xlsx: %1").arg(QString::fromUtf8(lxw_strerror(error)));
}

// The workbook is freed without being written unless close() was called.
class Workbook {
public:
    explicit Workbook(const QString& fileName) {
        const QByteArray name = fileName.toLocal8Bit();
        lxw_workbook_options options{};
        options.use_zip64 = LXW_TRUE; // very large exports stay readable
        m_workbook = workbook_new_opt(name.constData(), &options);
    }
    ~Workbook() {
        if (m_workbook)
            lxw_workbook_free(m_workbook);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return m_workbook; }
    // After this call m_workbook is null, so the destructor does not free the workbook a second
    // time.
    lxw_error close() {
        lxw_workbook* workbook = m_workbook;
        m_workbook = nullptr; // workbook_close() frees it, also when it fails
        return workbook_close(workbook);
    }

private:
    lxw_workbook* m_workbook = nullptr;
};

// Each call adds a format to the workbook, so writeGridXlsx creates them once, before any cell is
// written.
lxw_format* cellFormat(lxw_workbook* workbook, bool bold, Qt::Alignment alignment) {
    lxw_format* format = workbook_add_format(workbook);
    if (bold)
        format_set_bold(format);
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    // Right wins over centre; any other horizontal flag, or none, gives left.
    format_set_align(format, (horizontal & Qt::AlignRight)     ? LXW_ALIGN_RIGHT
                             : (horizontal & Qt::AlignHCenter) ? LXW_ALIGN_CENTER
                                                               : LXW_ALIGN_LEFT);
    return format;
}

lxw_error writeText(lxw_worksheet* sheet, int row, int column, const QString& text, lxw_format* format) {
    // Empty texts are skipped, so the sheet stores no empty strings.
    if (text.isEmpty())
        return LXW_NO_ERROR;
    const QByteArray utf8 = (text.size() > MaxTextLength ? text.left(MaxTextLength) : text).toUtf8();
    return worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format);
}

} // namespace

GridWriteResult writeGridXlsx(const GridContent& content, const QString& path, const QString& sheetName,
                              const GridWriteProgress& progress) {
    const int columns = content.columnCount();
    if (columns > MaxColumns)
        return gridWriteFailed(QStringLiteral("An xlsx worksheet holds at most %1 columns").arg(MaxColumns));
    // Creating the temporary file also checks the target folder, so no workbook is built for a bad
    // path.
    GridTempFile temp(path);
    if (!temp.create())
        return gridWriteFailed(temp.error());
    Workbook workbook(temp.fileName());
    if (!workbook.get())
        return gridWriteFailed(QStringLiteral("xlsx: cannot create the workbook"));

    lxw_format* title = cellFormat(workbook.get(), true, Qt::AlignHCenter);
    std::vector<lxw_format*> plain, footer;
    for (int column = 0; column < columns; ++column) {
        plain.push_back(cellFormat(workbook.get(), false, content.columnAlignment(column)));
        footer.push_back(cellFormat(workbook.get(), true, content.columnAlignment(column)));
    }

    const std::vector<GridSheetPart> parts = gridSheetParts(content, MaxRows);
    GridRowProgress counter(progress, gridBodyRows(content));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const QByteArray name = excelSheetName(sheetName, int(i) + 1).toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), name.constData());
        if (!sheet)
            return gridWriteFailed(
                QStringLiteral("xlsx: cannot add the worksheet %1").arg(QString::fromUtf8(name)));
        for (int column = 0; column < columns; ++column) {
            // This removes 5 pixels of padding and converts to widths in digit units, with at
            // least 1. A 96-pixel column gets (96 − 5) / 7 = 13.
            const double width = qMax(1.0, (content.columnWidth(column) - 5) / DigitPixels);
            if (const lxw_error error =
                    worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr))
                return gridWriteFailed(libraryError(error));
            if (const lxw_error error = writeText(sheet, 0, column, content.columnTitle(column), title))
                return gridWriteFailed(libraryError(error));
        }
        const GridSheetPart& part = parts[i];
        for (int row = 0; row < part.bodyRows; ++row) {
            // Sheet rows are offset by one because row 0 of every sheet holds the title.
            const int bodyRow = part.firstBodyRow + row;
            const std::vector<lxw_format*>& formats = gridBodyRowIsFooter(content, bodyRow) ? footer : plain;
            for (int column = 0; column < columns; ++column) {
                const lxw_error error =
                    writeText(sheet, row + 1, column, gridBodyCell(content, bodyRow, column),
                              formats[std::size_t(column)]);
                if (error)
                    return gridWriteFailed(libraryError(error));
            }
            // Progress counts body rows across all sheets, matching the total given to the
            // counter.
            if (!counter.advance())
                return gridWriteCancelled();
        }
    }
    if (!counter.finish())
        return gridWriteCancelled();
    // The library writes the file to the temporary name only when it is closed.
    if (const lxw_error error = workbook.close())
        return gridWriteFailed(libraryError(error));
    // If the rename fails, the GridTempFile destructor removes the written temporary file.
    if (!temp.commit())
        return gridWriteFailed(temp.error());
    return GridWriteResult();
}

} // namespace nv
