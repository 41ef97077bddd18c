#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace nv::nvctl {

/// Writes rows as an aligned text table for a terminal: a header line, a rule of dashes and one line
/// per row, columns two blanks apart, widths counted in terminal columns (a Chinese character takes
/// two). Column widths come from the header and the first `sampleRows` rows, which are held back
/// until then; later rows are written at once in those widths, a wider cell pushing the rest of its
/// line to the right, so that a result of any size is printed in bounded memory.
class TablePrinter {
public:
    using LineSink = std::function<void(const QString& line)>;

    /// `rightAligned` marks the columns (numbers) whose cells are aligned to the right; it may be
    /// shorter than `headers`.
    TablePrinter(QStringList headers, QVector<bool> rightAligned, LineSink sink, int sampleRows = 10000);

    /// Adds a row; a null QString stands for a null value and is shown empty. Line breaks and tabs
    /// inside a cell are shown as \n, \r and \t so that a row stays on one line.
    void addRow(const QStringList& cells);
    /// Writes the rows held back. Call once, after the last row; an empty result still gets its header.
    void finish();

    int rowCount() const { return m_rowCount; }

    /// A cell as the table shows it (control characters escaped).
    static QString cellText(const QString& value);

private:
    void writeHeld();
    QString line(const QStringList& cells) const;

    QStringList m_headers;
    QVector<bool> m_rightAligned;
    LineSink m_sink;
    int m_sampleRows;
    QVector<int> m_widths;
    QVector<QStringList> m_held;
    bool m_streaming = false;
    int m_rowCount = 0;
};

} // namespace nv::nvctl
