#pragma once

#include <QString>
#include <QStringList>
#include <Qt>
#include <vector>

namespace nv {

class DBGridEh;

/// What a grid shows, as export and printing read it: the visible columns in display order with
/// their titles, widths and alignments, every record of the dataset that passes its filter (not only
/// the rows on screen) as displayed texts, and the footer rows. Writers and the print layout read
/// only this, so every file format and the printed page show the same cells.
class GridContent {
public:
    virtual ~GridContent() = default;

    virtual int columnCount() const = 0;
    virtual QString columnTitle(int column) const = 0;
    /// Width in pixels as the grid shows it.
    virtual int columnWidth(int column) const = 0;
    virtual Qt::Alignment columnAlignment(int column) const = 0;
    /// The column holds numbers (right-aligned; writers may store them as numbers).
    virtual bool columnNumeric(int column) const = 0;

    virtual int rowCount() const = 0;
    /// The displayed text of a cell.
    virtual QString cell(int row, int column) const = 0;

    virtual int footerRowCount() const = 0;
    virtual QString footerCell(int footerRow, int column) const = 0;
};

/// The content of a DBGridEh. The constructor fetches every remaining packet of the grid's dataset
/// first (the grid may show only the first packets), so that rowCount() is every record that passes
/// the dataset's filter. Cells are read from the dataset in place, without copying the rows.
class GridViewContent : public GridContent {
public:
    explicit GridViewContent(const DBGridEh& grid);

    int columnCount() const override;
    QString columnTitle(int column) const override;
    int columnWidth(int column) const override;
    Qt::Alignment columnAlignment(int column) const override;
    bool columnNumeric(int column) const override;
    int rowCount() const override;
    QString cell(int row, int column) const override;
    int footerRowCount() const override;
    QString footerCell(int footerRow, int column) const override;

private:
    const DBGridEh& m_grid;
    QList<int> m_columns;            ///< the grid's visible columns in display order
    std::vector<int> m_fieldIndexes; ///< field index per visible column, -1 for a column without field
    int m_rows = 0;
};

/// A table held in memory: for windows that build their rows by code, and for tests.
class GridTable : public GridContent {
public:
    struct Column {
        QString title;
        int width = 80;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        bool numeric = false;
    };
    std::vector<Column> columns;
    std::vector<QStringList> rows;
    std::vector<QStringList> footers;

    int columnCount() const override { return int(columns.size()); }
    QString columnTitle(int column) const override { return columns.at(std::size_t(column)).title; }
    int columnWidth(int column) const override { return columns.at(std::size_t(column)).width; }
    Qt::Alignment columnAlignment(int column) const override {
        return columns.at(std::size_t(column)).alignment;
    }
    bool columnNumeric(int column) const override { return columns.at(std::size_t(column)).numeric; }
    int rowCount() const override { return int(rows.size()); }
    QString cell(int row, int column) const override { return rows.at(std::size_t(row)).value(column); }
    int footerRowCount() const override { return int(footers.size()); }
    QString footerCell(int footerRow, int column) const override {
        return footers.at(std::size_t(footerRow)).value(column);
    }
};

} // namespace nv
