#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace nv {

/// One heading of a workbook's first row: its text and the 1-based column it stands in.
struct WorkbookHeading {
    QString text;
    int column = 0;
};

/// Read access to the active sheet of a workbook (.xls/.xlt through freexl, .xlsx/.ods through liborcus).
/// Cells read as the user sees them in the sheet: a date gives "yyyy-mm-dd" (with " hh:mm:ss" when it
/// has a time of day), an integral number gives no decimal part, a text gives its text, an empty cell "".
class Workbook {
public:
    virtual ~Workbook() = default;

    /// Opens `path`; on failure returns nullptr and sets `error` to a message naming the file.
    static std::unique_ptr<Workbook> open(const QString& path, QString* error);

    /// The headings of row 1, columns 1 to 60, left to right, empty cells left out.
    QList<WorkbookHeading> headings() const;
    /// The heading texts alone, in the same order.
    QStringList headingTexts() const;

    /// Number of rows in use, counted from row 1 (0 for an empty sheet).
    virtual int usedRowCount() const = 0;
    /// The text of cell (row, column), both 1-based.
    virtual QString cellText(int row, int column) const = 0;

    static constexpr int maxHeadingColumns = 60;
};

/// The file types the open dialog offers, the two older ones first.
QString workbookFileFilter();

} // namespace nv
