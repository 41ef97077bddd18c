/*
 * Gives the grid writers their shared steps: mapping body rows to records then footer rows, result
 * values, throttled progress with cancellation, worksheet names and the row split. Text formats go
 * through GridFileSink, which buffers bytes and hands them to a QSaveFile in pieces of about 1
 * MiB, so the target changes only on commit(). writeGridThroughSink drives a sink as head, title
 * row, body rows, tail. For libraries that open files by name, GridTempFile reserves a uniquely
 * named file beside the target and renames it over the target on commit().
 */
#include "GridWriteSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace nv {

namespace {

// With 2,500 rows the callback sees 1,000 and 2,000 from advance(), then 2,500 from finish().
constexpr qint64 ProgressStep = 1000;
// One row can push the buffer past this before flushIfFull() runs, hence the extra quarter
// reserved in open().
constexpr qsizetype FlushSize = 1 << 20;
constexpr int ExcelSheetNameLength = 31;

} // namespace

int gridBodyRows(const GridContent& content) {
    return content.rowCount() + content.footerRowCount();
}

QString gridBodyCell(const GridContent& content, int bodyRow, int column) {
    const int records = content.rowCount();
    // With 10 records, body row 12 is footer row 2.
    return bodyRow < records ? content.cell(bodyRow, column) : content.footerCell(bodyRow - records, column);
}

bool gridBodyRowIsFooter(const GridContent& content, int bodyRow) {
    return bodyRow >= content.rowCount();
}

GridWriteResult gridWriteFailed(const QString& error) {
    GridWriteResult result;
    result.status = GridWriteResult::Status::Failed;
    result.error = error;
    return result;
}

GridWriteResult gridWriteCancelled() {
    GridWriteResult result;
    result.status = GridWriteResult::Status::Cancelled;
    return result;
}

// ---- Progress ------------------------------------------------------------------------------------------

GridRowProgress::GridRowProgress(const GridWriteProgress& callback, qint64 total)
    : m_callback(callback), m_total(total) {}

// m_done is counted before the check, so the first report follows the 1,000th row. Without a
// callback no row is refused.
bool GridRowProgress::advance() {
    ++m_done;
    if (!m_callback || m_done % ProgressStep != 0)
        return true;
    return m_callback(m_done, m_total);
}

bool GridRowProgress::finish() {
    return !m_callback || m_callback(m_total, m_total);
}

// ---- Files -----------------------------------------------------------------------------------------------

QString gridTargetFolderError(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("No file name given");
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("The folder %1 does not exist").arg(QDir::toNativeSeparators(folder));
    if (info.isDir())
        return QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(info.absoluteFilePath()));
    return QString();
}

GridFileSink::GridFileSink(const QString& path) : m_path(path), m_file(path) {}

bool GridFileSink::open() {
    // The folder is checked before QSaveFile tries, so the error names the missing folder rather
    // than giving a generic open failure.
    m_error = gridTargetFolderError(m_path);
    if (!m_error.isEmpty())
        return false;
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_error =
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_path), m_file.errorString());
        return false;
    }
    m_buffer.reserve(FlushSize + FlushSize / 4);
    return true;
}

bool GridFileSink::flush() {
    if (m_buffer.isEmpty())
        return true;
    // On a short write, cancelWriting() makes the QSaveFile's commit() fail, so the target stays
    // untouched.
    const qint64 written = m_file.write(m_buffer);
    if (written != m_buffer.size()) {
        m_error =
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_path), m_file.errorString());
        m_file.cancelWriting();
        return false;
    }
    m_buffer.clear();
    return true;
}

bool GridFileSink::flushIfFull() {
    return m_buffer.size() < FlushSize || flush();
}

bool GridFileSink::commit() {
    if (!flush())
        return false;
    if (!m_file.commit()) {
        m_error =
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_path), m_file.errorString());
        return false;
    }
    return true;
}

GridWriteResult writeGridThroughSink(const QString& path, const GridContent& content,
                                     const GridWriteProgress& progress, const QByteArray& head,
                                     const std::function<void(QByteArray& out, int bodyRow)>& writeRow,
                                     const QByteArray& tail) {
    GridFileSink sink(path);
    if (!sink.open())
        return gridWriteFailed(sink.error());
    QByteArray& out = sink.buffer();
    out.append(head);
    writeRow(out, -1);
    const int rows = gridBodyRows(content);
    GridRowProgress counter(progress, rows);
    for (int row = 0; row < rows; ++row) {
        writeRow(out, row);
        // Each return before commit() leaves the QSaveFile uncommitted, and its destructor
        // discards the temporary file.
        if (!sink.flushIfFull())
            return gridWriteFailed(sink.error());
        if (!counter.advance())
            return gridWriteCancelled();
    }
    out.append(tail);
    if (!counter.finish())
        return gridWriteCancelled();
    if (!sink.commit())
        return gridWriteFailed(sink.error());
    return GridWriteResult();
}

GridTempFile::GridTempFile(const QString& path) : m_path(path) {}

GridTempFile::~GridTempFile() {
    if (!m_committed && !m_temp.isEmpty())
        QFile::remove(m_temp);
}

bool GridTempFile::create() {
    m_error = gridTargetFolderError(m_path);
    if (!m_error.isEmpty())
        return false;
    const QFileInfo info(m_path);
    // Up to 100 random names of the form ".<name>.<8 hex digits>.tmp" are tried in the target's
    // folder.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            info.absolutePath() + QStringLiteral("/.") + info.fileName() +
            QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // NewOnly: the name is ours only if we created the file; its permissions follow the umask.
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_temp = name;
            return true;
        }
        // A name already taken is tried again with another; anything else is an error.
        if (!QFileInfo::exists(name)) {
            m_error = QStringLiteral("Cannot write in %1: %2")
                          .arg(QDir::toNativeSeparators(info.absolutePath()), file.errorString());
            return false;
        }
    }
    m_error = QStringLiteral("Cannot create a temporary file in %1")
                  .arg(QDir::toNativeSeparators(info.absolutePath()));
    return false;
}

bool GridTempFile::commit() {
    // rename() replaces an existing file in one step, which QFile::rename() does not.
    const QByteArray from = QFile::encodeName(m_temp);
    const QByteArray to = QFile::encodeName(m_path);
    if (std::rename(from.constData(), to.constData()) != 0) {
        // errno is read right after the failing rename, before another call can change it.
        m_error = QStringLiteral("Cannot write %1: %2")
                      .arg(QDir::toNativeSeparators(m_path), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Only from here does the destructor leave the file in place.
    m_committed = true;
    return true;
}

// ---- Worksheets ------------------------------------------------------------------------------------------

QString excelSheetName(const QString& name, int sheetNumber) {
    QString cleaned;
    cleaned.reserve(name.size());
    for (QChar c : name) {
        if (!QStringLiteral("[]:*?/\\").contains(c) && c.unicode() >= 0x20)
            cleaned.append(c);
    }
    // Apostrophes are stripped before the emptiness check, so a name of only apostrophes becomes
    // "Sheet1".
    while (cleaned.startsWith(QLatin1Char('\'')))
        cleaned.remove(0, 1);
    while (cleaned.endsWith(QLatin1Char('\'')))
        cleaned.chop(1);
    if (cleaned.trimmed().isEmpty())
        cleaned = QStringLiteral("Sheet1");
    // Sheet 1 gets no suffix; sheet 3 gets "(3)", leaving 28 characters for the name.
    const QString suffix = sheetNumber > 1 ? QStringLiteral("(%1)").arg(sheetNumber) : QString();
    int keep = ExcelSheetNameLength - int(suffix.size());
    // Never cut a character outside the basic plane in two.
    if (keep < cleaned.size() && keep > 0 && cleaned.at(keep).isLowSurrogate())
        --keep;
    cleaned.truncate(keep);
    // The cut can leave an apostrophe at the new end, so the end is stripped again.
    while (cleaned.endsWith(QLatin1Char('\'')))
        cleaned.chop(1);
    return cleaned + suffix;
}

std::vector<GridSheetPart> gridSheetParts(const GridContent& content, int rowLimit) {
    const int body = gridBodyRows(content);
    const int perSheet = rowLimit - 1;
    std::vector<GridSheetPart> parts;
    int first = 0;
    // The do-while gives an empty grid one sheet with no body rows. 70,000 body rows at limit
    // 65,536 give parts (0, 65,535) and (65,535, 4,465).
    do {
        GridSheetPart part;
        part.firstBodyRow = first;
        part.bodyRows = qMin(perSheet, body - first);
        parts.push_back(part);
        first += part.bodyRows;
    } while (first < body);
    return parts;
}

} // namespace nv
