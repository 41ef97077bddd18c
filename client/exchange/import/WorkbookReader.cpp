/*
 * Opens a workbook file and gives read access to one sheet as cell texts. Workbook::open first
 * checks that the file can be read, then sends .xlsx and .ods to OrcusWorkbook and every other
 * suffix to XlsWorkbook, turning each failure into a message that names the file. Both readers
 * format numbers with numberText. freexl returns dates as text, while OrcusWorkbook recognises
 * them through the date number formats it collects at load. headings() and headingTexts() are
 * built only on the two virtual calls, so they work the same for both readers.
 */
#include "WorkbookReader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <freexl.h>
#include <ixion/cell_access.hpp>
#include <ixion/model_context.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>
#include <orcus/spreadsheet/view.hpp>
#include <set>

namespace nv {

namespace {

/// Text of a number as a sheet shows it in the general format: integral values without a decimal part.
QString numberText(double value) {
    // The 1e15 bound keeps the value well inside long long and inside the integers a double holds
    // exactly; for example, 42.0 gives "42", while 3.5 gives "3.5" and 1e20 gives "1e+20" through
    // the 'g' branch.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', 15);
}

/// Text of a spreadsheet serial date (days since 1899-12-30, the 1900 system).
QString serialDateText(double serial) {
    // floor, not truncation, keeps the time fraction non-negative for negative serials.
    const qint64 days = static_cast<qint64>(std::floor(serial));
    const QDate date = QDate(1899, 12, 30).addDays(days);
    // For example, serial 1.25 gives days 1 and seconds 21600, so the text is the day after the
    // base date followed by " 06:00:00". A fraction that rounds to 0 or to a full 86400 seconds
    // prints the date alone.
    const qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    if (seconds <= 0 || seconds >= 86400)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds))).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString cannotOpen(const QString& path, const QString& reason) {
    return QStringLiteral("无法读取文件“%1”：%2").arg(QFileInfo(path).fileName(), reason);
}

QString encrypted() {
    return QStringLiteral("工作簿已加密，请先在 Excel 中取消密码再导入。");
}

QString notWorkbook() {
    return QStringLiteral("它不是 Excel 工作簿，或者文件已损坏。");
}

/// Checks that the file can be read at all (missing, locked or without read permission).
bool readable(const QString& path, QString* error) {
    QFile file(path);
    // The file is opened only to test access and closes when it leaves scope.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = cannotOpen(path, QStringLiteral("文件不存在、被锁定或没有读取权限。"));
        return false;
    }
    return true;
}

class XlsWorkbook : public Workbook {
public:
    // Takes ownership of a handle from freexl_open; the destructor closes it, and copying is
    // deleted so it is closed only once.
    explicit XlsWorkbook(const void* handle) : m_handle(handle) {}
    ~XlsWorkbook() override { freexl_close(m_handle); }
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    bool selectSheet(QString* error, const QString& path) {
        // Always uses worksheet index 0 and caches its dimensions, which cellText uses as bounds.
        if (freexl_select_active_worksheet(m_handle, 0) != FREEXL_OK) {
            *error = cannotOpen(path, QStringLiteral("工作簿中没有工作表。"));
            return false;
        }
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
            *error = cannotOpen(path, notWorkbook());
            return false;
        }
        m_rows = int(rows);
        m_columns = int(columns);
        return true;
    }

    int usedRowCount() const override { return m_rows; }

    QString cellText(int row, int column) const override {
        // Cells outside the stored dimensions read as empty without calling freexl; the 1-based
        // arguments become the library's 0-based indices.
        if (row < 1 || column < 1 || row > m_rows || column > m_columns)
            return {};
        FreeXL_CellValue value;
        if (freexl_get_cell_value(m_handle, unsigned(row - 1), static_cast<unsigned short>(column - 1),
                                  &value) != FREEXL_OK)
            return {};
        switch (value.type) {
        case FREEXL_CELL_INT:
            return QString::number(value.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberText(value.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: {
            QString text = QString::fromUtf8(value.value.text_value);
            // freexl writes a date-time with a time of 00:00:00 when the cell holds a whole day.
            if (value.type == FREEXL_CELL_DATETIME && text.endsWith(QStringLiteral(" 00:00:00")))
                text.chop(9);
            return text;
        }
        // Any other cell type, such as an empty cell, reads as "".
        default:
            return {};
        }
    }

private:
    const void* m_handle;
    int m_rows = 0;
    int m_columns = 0;
};

/// A number format shows a date when its code names a day or a year outside quoted text and brackets.
bool isDateFormat(const orcus::spreadsheet::number_format_t* format) {
    if (!format)
        return false;
    bool quoted = false;
    bool bracket = false;
    for (char c : format->format_string) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '[')
            bracket = true;
        else if (!quoted && c == ']')
            bracket = false;
        else if (!quoted && !bracket && (c == 'y' || c == 'Y' || c == 'd' || c == 'D'))
            return true;
    }
    return false;
}

class OrcusWorkbook : public Workbook {
public:
    // The document is sized to 1048576 rows by 16384 columns; the view and the factory are built
    // from the document, so they must be constructed after it.
    OrcusWorkbook()
        : m_document(orcus::spreadsheet::range_size_t{1048576, 16384}), m_view(m_document),
          m_factory(m_document, m_view) {}

    bool load(const QString& path, bool ods, QString* error) {
        // Any std::exception from the reader is reported as "not a workbook", and the exception's
        // own text is dropped.
        try {
            const std::string file = QFile::encodeName(path).toStdString();
            if (ods) {
                orcus::orcus_ods loader(&m_factory);
                loader.read_file(file);
            } else {
                orcus::orcus_xlsx loader(&m_factory);
                loader.read_file(file);
            }
        } catch (const std::exception&) {
            *error = cannotOpen(path, notWorkbook());
            return false;
        }
        if (m_document.get_sheet_count() == 0) {
            *error = cannotOpen(path, QStringLiteral("工作簿中没有工作表。"));
            return false;
        }
        // An active sheet index out of range falls back to sheet 0.
        m_sheet = m_view.get_active_sheet();
        if (m_sheet < 0 || std::size_t(m_sheet) >= m_document.get_sheet_count())
            m_sheet = 0;
        const ixion::abs_range_t range = m_document.get_model_context().get_data_range(m_sheet);
        // Must run after loading, once the styles are filled, and before cellText is asked about
        // dates.
        collectDateFormats(ods);
        // The data range's last row is 0-based, so last.row 9 gives 10 rows; an invalid range, as
        // on an empty sheet, gives 0.
        m_rows = range.valid() ? range.last.row + 1 : 0;
        return true;
    }

    int usedRowCount() const override { return m_rows; }

    QString cellText(int row, int column) const override {
        // Only the row is checked against m_rows; columns are limited only by the document's size.
        if (row < 1 || column < 1 || row > m_rows)
            return {};
        const ixion::model_context& context = m_document.get_model_context();
        const ixion::cell_access cell =
            context.get_cell_access(ixion::abs_address_t(m_sheet, row - 1, column - 1));
        switch (cell.get_value_type()) {
        case ixion::cell_value_t::string:
            return QString::fromUtf8(cell.get_string_value().data(),
                                     qsizetype(cell.get_string_value().size()));
        case ixion::cell_value_t::numeric: {
            const double value = cell.get_numeric_value();
            if (cellIsDate(row, column))
                return serialDateText(value);
            return numberText(value);
        }
        case ixion::cell_value_t::boolean:
            return cell.get_boolean_value() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        default:
            return {};
        }
    }

private:
    bool cellIsDate(int row, int column) const {
        const orcus::spreadsheet::sheet* sheet = m_document.get_sheet(m_sheet);
        if (!sheet)
            return false;
        // The cell's format index leads to its cell format, whose number_format is then looked up
        // in the set built by collectDateFormats.
        const std::size_t xf = sheet->get_cell_format(row - 1, column - 1);
        const orcus::spreadsheet::cell_format_t* format = m_document.get_styles().get_cell_format(xf);
        return format && m_dateFormats.count(format->number_format) > 0;
    }

    /// The cell formats name their number format by its identifier (xlsx) or by its place in the
    /// store (ods); both are collected for every format that shows a date.
    void collectDateFormats(bool ods) {
        const orcus::spreadsheet::styles& styles = m_document.get_styles();
        if (ods) {
            for (std::size_t index = 0; index < styles.get_number_format_count(); ++index) {
                if (isDateFormat(styles.get_number_format(index)))
                    m_dateFormats.insert(index);
            }
            return;
        }
        // The xlsx branch adds these fixed identifiers without reading their codes, then adds the
        // identifier of every stored format that isDateFormat accepts.
        for (std::size_t id : {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33,
                               34, 35, 36, 45, 46, 47, 50, 51, 52, 53, 54, 55, 56, 57, 58})
            m_dateFormats.insert(id);
        for (std::size_t index = 0; index < styles.get_number_format_count(); ++index) {
            const orcus::spreadsheet::number_format_t* format = styles.get_number_format(index);
            if (isDateFormat(format))
                m_dateFormats.insert(format->identifier);
        }
    }

    // Declared before m_view and m_factory because both are constructed from it.
    orcus::spreadsheet::document m_document;
    orcus::spreadsheet::view m_view;
    orcus::spreadsheet::import_factory m_factory;
    orcus::spreadsheet::sheet_t m_sheet = 0;
    int m_rows = 0;
    std::set<std::size_t> m_dateFormats;
};

} // namespace

std::unique_ptr<Workbook> Workbook::open(const QString& path, QString* error) {
    QString ignored;
    // A null error pointer is allowed; the message then goes to a local string.
    if (!error)
        error = &ignored;
    if (!readable(path, error))
        return nullptr;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Only the suffix picks the reader, so .xls, .xlt and any other suffix go to freexl.
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("ods")) {
        // A password-protected xlsx is stored in an OLE2 container instead of a zip archive.
        QFile file(path);
        if (suffix == QLatin1String("xlsx") && file.open(QIODevice::ReadOnly) &&
            file.read(4) == QByteArray("\xD0\xCF\x11\xE0", 4)) {
            *error = cannotOpen(path, encrypted());
            return nullptr;
        }
        auto book = std::make_unique<OrcusWorkbook>();
        if (!book->load(path, suffix == QLatin1String("ods"), error))
            return nullptr;
        return book;
    }
    const std::string file = QFile::encodeName(path).toStdString();
    const void* handle = nullptr;
    const int rc = freexl_open(file.c_str(), &handle);
    if (rc != FREEXL_OK) {
        // freexl may return a handle even when opening fails, so it is closed here.
        if (handle)
            freexl_close(handle);
        *error = cannotOpen(path, notWorkbook());
        return nullptr;
    }
    unsigned int password = 0;
    // Only the password state compared here counts as encrypted; if freexl_get_info itself fails,
    // the open continues.
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        *error = cannotOpen(path, encrypted());
        return nullptr;
    }
    auto book = std::make_unique<XlsWorkbook>(handle);
    // On failure, the unique_ptr's destructor closes the handle.
    if (!book->selectSheet(error, path))
        return nullptr;
    return book;
}

QList<WorkbookHeading> Workbook::headings() const {
    QList<WorkbookHeading> list;
    if (usedRowCount() < 1)
        return list;
    // Blank cells are skipped but each heading keeps its real column; for example, "Code", "",
    // "Name" give {Code,1} and {Name,3}.
    for (int column = 1; column <= maxHeadingColumns; ++column) {
        const QString text = cellText(1, column).trimmed();
        if (!text.isEmpty())
            list.append({text, column});
    }
    return list;
}

QStringList Workbook::headingTexts() const {
    QStringList texts;
    // Calls headings() again, so row 1 is read a second time.
    for (const WorkbookHeading& heading : headings())
        texts << heading.text;
    return texts;
}

QString workbookFileFilter() {
    return QStringLiteral(
        "Excel 工作表 (*.xls);;Excel 模板 (*.xlt);;Excel 工作簿 (*.xlsx);;OpenDocument 电子表格 (*.ods)");
}

} // namespace nv
