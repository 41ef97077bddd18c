/*
 * Prints a result as CSV records written straight to standard output, or hands it to a
 * TablePrinter that holds rows to measure column widths and passes each finished line to writeOut.
 * The constructor makes the choice once, and addRow and finish branch on whether m_table is set.
 */
#include "ResultPrinter.h"

#include "CommandLine.h"
#include "CsvWriter.h"
#include "ResultText.h"

namespace nv::nvctl {

ResultPrinter::ResultPrinter(ResultFormat format, const ColumnList& columns) {
    QStringList headers;
    QVector<bool> rightAligned;
    for (const ColumnInfo& column : columns) {
        headers.append(column.name);
        rightAligned.append(isNumeric(column.type));
    }
    if (format == ResultFormat::Csv)
        writeOutBytes(csvRecord(headers));
    else
        m_table.emplace(headers, rightAligned,
                        [](const QString& line) { writeOut(line + QLatin1Char('\n')); });
}

void ResultPrinter::addRow(const QStringList& cells) {
    if (m_table)
        m_table->addRow(cells);
    else
        writeOutBytes(csvRecord(cells));
}

void ResultPrinter::finish() {
    // CSV holds no rows and prints no row count, so it has nothing to end.
    if (!m_table)
        return;
    m_table->finish();
    writeOut(QStringLiteral("(%1 row(s))\n").arg(m_table->rowCount()));
}

void printRowsAffected(qint64 rows) {
    writeOut(QStringLiteral("%1 row(s) affected\n").arg(rows));
}

} // namespace nv::nvctl
