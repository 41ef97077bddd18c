#include "GridXlsWriter.h"

#include "GridWriteSupport.h"
#include "XlsRecords.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>
#include <memory>
#include <mutex>
#include <vector>

namespace nv {

namespace {

using namespace xls;

constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;
constexpr int RowBlock = 32;
// Width of the digit "0" of the default font in pixels: column widths count in 1/256 of it.
constexpr int DigitPixels = 7;

// Cell formats after the 16 that every workbook starts with: bold or not × left, centre, right.
constexpr quint16 FirstCellXf = 16;
quint16 cellXf(bool bold, Qt::Alignment alignment) {
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    const int position = (horizontal & Qt::AlignRight) ? 2 : (horizontal & Qt::AlignHCenter) ? 1 : 0;
    return quint16(FirstCellXf + (bold ? 3 : 0) + position);
}

QByteArray bof(quint16 type) {
    QByteArray body;
    putU16(body, 0x0600); // BIFF8
    putU16(body, type);
    putU16(body, 0x0DBB); // build
    putU16(body, 0x07CC); // year
    putU32(body, 0);
    putU32(body, 0x06); // lowest version that can read the file
    return body;
}

QByteArray font(bool bold) {
    QByteArray body;
    putU16(body, 200); // 10 point, in twips
    putU16(body, 0);
    putU16(body, 0x7FFF); // automatic colour
    putU16(body, bold ? 700 : 400);
    putU16(body, 0);
    putU8(body, 0);
    putU8(body, 0);
    putU8(body, 134); // GB2312 character set
    putU8(body, 0);
    body += shortString(QStringLiteral("宋体"));
    return body;
}

QByteArray xf(quint16 fontIndex, bool style, quint8 horizontal, quint8 usedAttributes) {
    QByteArray body;
    putU16(body, fontIndex);
    putU16(body, 0);                            // number format "General"
    putU16(body, style ? 0xFFF5 : 0x0001);      // locked; a style has no parent, a cell format has style 0
    putU8(body, quint8(horizontal | (2 << 4))); // vertical: bottom
    putU8(body, 0);
    putU8(body, 0);
    putU8(body, usedAttributes);
    putU32(body, 0); // no borders
    putU32(body, 0);
    putU16(body, 0x20C0); // pattern colours: automatic
    return body;
}

void writeGlobals(QByteArray& out, const std::vector<QString>& sheetNames,
                  std::vector<qsizetype>& offsetPositions, const SharedStrings& strings) {
    putRecord(out, BOF, bof(0x0005));
    QByteArray codePage;
    putU16(codePage, 1200); // texts are UTF-16
    putRecord(out, CODEPAGE, codePage);
    QByteArray window;
    for (quint16 value : {0x0168, 0x001E, 0x4000, 0x2800, 0x0038, 0, 0, 1, 0x0258})
        putU16(window, value);
    putRecord(out, WINDOW1, window);
    QByteArray dateMode;
    putU16(dateMode, 0);
    putRecord(out, DATEMODE, dateMode);
    // Fonts 0–3 are the standard ones; index 4 is never written, so the fifth record is font 5.
    for (int i = 0; i < 4; ++i)
        putRecord(out, FONT, font(false));
    putRecord(out, FONT, font(true));
    // Style formats 0–14 and the default cell format 15, as every workbook has them.
    putRecord(out, XF, xf(0, true, 0, 0));
    for (quint16 i = 1; i < 15; ++i)
        putRecord(out, XF, xf(i <= 2 ? 1 : i <= 4 ? 2 : 0, true, 0, 0xF4));
    putRecord(out, XF, xf(0, false, 0, 0));
    for (int bold = 0; bold < 2; ++bold) {
        for (quint8 horizontal : {1, 2, 3}) // left, centre, right
            putRecord(out, XF, xf(bold ? 5 : 0, false, horizontal, 0x18));
    }
    QByteArray normal;
    putU16(normal, 0x8000); // built-in style of format 0
    putU8(normal, 0);       // "Normal"
    putU8(normal, 0xFF);
    putRecord(out, STYLE, normal);
    for (const QString& name : sheetNames) {
        QByteArray sheet;
        putU32(sheet, 0); // stream offset of the sheet, filled in when known
        putU8(sheet, 0);  // visible
        putU8(sheet, 0);  // worksheet
        sheet += shortString(name);
        offsetPositions.push_back(out.size() + 4);
        putRecord(out, BOUNDSHEET, sheet);
    }
    strings.write(out, 0);
    putRecord(out, EOF_, {});
}

// One worksheet: column widths, the title row and its part of the body rows.
class SheetBuilder {
public:
    SheetBuilder(const GridContent& content, SharedStrings& strings)
        : m_content(content), m_strings(strings) {}

    /// False when the progress callback cancelled.
    bool build(QByteArray& out, const GridSheetPart& part, bool first, GridRowProgress& progress) {
        const int columns = m_content.columnCount();
        putRecord(out, BOF, bof(0x0010));
        QByteArray defaultWidth;
        putU16(defaultWidth, 8);
        putRecord(out, DEFCOLWIDTH, defaultWidth);
        for (int column = 0; column < columns; ++column) {
            QByteArray info;
            putU16(info, quint16(column));
            putU16(info, quint16(column));
            putU16(info, quint16(qBound(256, m_content.columnWidth(column) * 256 / DigitPixels, 255 * 256)));
            putU16(info, 15);
            putU16(info, 0);
            putU16(info, 0);
            putRecord(out, COLINFO, info);
        }
        const int rows = 1 + part.bodyRows;
        QByteArray dimensions;
        putU32(dimensions, 0);
        putU32(dimensions, quint32(rows));
        putU16(dimensions, 0);
        putU16(dimensions, quint16(columns));
        putU16(dimensions, 0);
        putRecord(out, DIMENSIONS, dimensions);

        std::vector<quint16> plainXf, footerXf;
        for (int column = 0; column < columns; ++column) {
            plainXf.push_back(cellXf(false, m_content.columnAlignment(column)));
            footerXf.push_back(cellXf(true, m_content.columnAlignment(column)));
        }
        const quint16 titleXf = cellXf(true, Qt::AlignHCenter);
        // Rows go in blocks of 32: the block's ROW records, then its cells.
        QByteArray cells;
        for (int blockStart = 0; blockStart < rows; blockStart += RowBlock) {
            const int blockEnd = qMin(rows, blockStart + RowBlock);
            cells.clear();
            for (int row = blockStart; row < blockEnd; ++row) {
                putRow(out, row, columns);
                if (row == 0) {
                    for (int column = 0; column < columns; ++column)
                        putText(cells, row, column, titleXf, m_content.columnTitle(column));
                    continue;
                }
                const int bodyRow = part.firstBodyRow + row - 1;
                const std::vector<quint16>& xfs =
                    gridBodyRowIsFooter(m_content, bodyRow) ? footerXf : plainXf;
                for (int column = 0; column < columns; ++column)
                    putText(cells, row, column, xfs[std::size_t(column)],
                            gridBodyCell(m_content, bodyRow, column));
                if (!progress.advance())
                    return false;
            }
            out += cells;
        }

        QByteArray window;
        putU16(window, first ? 0x06B6 : 0x00B6); // grid lines, headings, zeros; the first is selected
        putU16(window, 0);
        putU16(window, 0);
        putU32(window, 0x40);
        putU16(window, 0);
        putU16(window, 0);
        putU32(window, 0);
        putRecord(out, WINDOW2, window);
        putRecord(out, EOF_, {});
        return true;
    }

private:
    static void putRow(QByteArray& out, int row, int columns) {
        QByteArray body;
        putU16(body, quint16(row));
        putU16(body, 0);
        putU16(body, quint16(columns));
        putU16(body, 0x00FF); // default height
        putU16(body, 0);
        putU16(body, 0);
        putU32(body, 0x0100);
        putRecord(out, ROW, body);
    }

    void putText(QByteArray& out, int row, int column, quint16 xfIndex, const QString& text) {
        if (text.isEmpty())
            return;
        // Excel takes 32,767 characters in a cell, but readers such as freexl fail on the whole
        // file when a text crosses more than one record boundary: longer texts are cut.
        qsizetype length = qMin(text.size(), qsizetype(MaxSharedStringLength));
        if (length < text.size() && text.at(length).isLowSurrogate())
            --length;
        const quint32 index = m_strings.add(length < text.size() ? text.left(length) : text);
        putU16(out, LABELSST);
        putU16(out, 10);
        putU16(out, quint16(row));
        putU16(out, quint16(column));
        putU16(out, xfIndex);
        putU32(out, index);
    }

    const GridContent& m_content;
    SharedStrings& m_strings;
};

struct GObjectDeleter {
    void operator()(void* object) const {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

// Puts the workbook stream into an OLE2 compound file, in memory.
bool wrapInCompoundFile(const QByteArray& workbook, QByteArray& file, QString& error) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { gsf_init(); });
    GObjectPtr<GsfOutput> sink(gsf_output_memory_new());
    GObjectPtr<GsfOutfile> container(gsf_outfile_msole_new(sink.get()));
    if (!container) {
        error = QStringLiteral("Cannot create the xls container");
        return false;
    }
    GObjectPtr<GsfOutput> stream(gsf_outfile_new_child(container.get(), "Workbook", FALSE));
    bool ok = stream && gsf_output_write(stream.get(), gsize(workbook.size()),
                                         reinterpret_cast<const guint8*>(workbook.constData()));
    ok = stream && gsf_output_close(stream.get()) && ok;
    ok = gsf_output_close(GSF_OUTPUT(container.get())) && ok;
    if (!ok) {
        const GError* gerror = gsf_output_error(GSF_OUTPUT(container.get()));
        error = QStringLiteral("Cannot build the xls container: %1")
                    .arg(gerror ? QString::fromUtf8(gerror->message) : QStringLiteral("unknown error"));
        return false;
    }
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    file = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(gsf_output_size(sink.get())));
    return true;
}

} // namespace

GridWriteResult writeGridXls(const GridContent& content, const QString& path, const QString& sheetName,
                             const GridWriteProgress& progress) {
    if (content.columnCount() > MaxColumns)
        return gridWriteFailed(QStringLiteral("An xls worksheet holds at most %1 columns").arg(MaxColumns));
    const QString folderError = gridTargetFolderError(path);
    if (!folderError.isEmpty())
        return gridWriteFailed(folderError);

    const std::vector<GridSheetPart> parts = gridSheetParts(content, MaxRows);
    SharedStrings strings;
    SheetBuilder builder(content, strings);
    GridRowProgress counter(progress, gridBodyRows(content));
    std::vector<QByteArray> sheets(parts.size());
    std::vector<QString> names;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        names.push_back(excelSheetName(sheetName, int(i) + 1));
        if (!builder.build(sheets[i], parts[i], i == 0, counter))
            return gridWriteCancelled();
    }

    QByteArray workbook;
    std::vector<qsizetype> offsetPositions;
    writeGlobals(workbook, names, offsetPositions, strings);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        patchU32(workbook, offsetPositions[i], quint32(workbook.size()));
        workbook += sheets[i];
        sheets[i] = QByteArray();
    }
    // Some readers expect the workbook stream in the container's large blocks (4096 bytes and more).
    if (workbook.size() < 4096)
        workbook.append(QByteArray(4096 - workbook.size(), '\0'));

    QByteArray file;
    QString error;
    if (!wrapInCompoundFile(workbook, file, error))
        return gridWriteFailed(error);
    workbook = QByteArray();
    if (!counter.finish())
        return gridWriteCancelled();
    GridFileSink sink(path);
    if (!sink.open())
        return gridWriteFailed(sink.error());
    sink.buffer() = std::move(file);
    if (!sink.commit())
        return gridWriteFailed(sink.error());
    return GridWriteResult();
}

} // namespace nv
