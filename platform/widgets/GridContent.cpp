/*
 * Takes a snapshot of what a DBGridEh shows, for export. The constructor fetches every remaining
 * packet, then fixes the visible columns, each column's field index and the row count. Later calls
 * read titles, widths and footers from the grid, and cell texts from the grid's current dataset
 * through those stored indexes.
 */
#include "GridContent.h"

#include "DBGridEh.h"
#include "dataset/ClientDataSet.h"

#include <QTableView>

namespace nv {

GridViewContent::GridViewContent(const DBGridEh& grid) : m_grid(grid) {
    ClientDataSet* dataSet = grid.dataSet();
    // Fetched before counting, so m_rows covers every record that passes the filter, not only the
    // loaded packets.
    if (dataSet && !dataSet->allFetched())
        dataSet->fetchAll();
    m_columns = grid.visibleColumns();
    m_fieldIndexes.reserve(std::size_t(m_columns.size()));
    for (int column : m_columns) {
        const QString& name = grid.column(column).fieldName;
        // No field name or an unknown one gives -1: such a column's cells are empty and it is
        // never numeric.
        const Field* field = dataSet && !name.isEmpty() ? dataSet->findField(name) : nullptr;
        m_fieldIndexes.push_back(field ? field->index() : -1);
    }
    // The grid shows a record being inserted as a row of its own; the dataset does not count it yet.
    if (dataSet)
        m_rows = dataSet->recordCount() + (dataSet->state() == DataSetState::Insert ? 1 : 0);
}

int GridViewContent::columnCount() const {
    return int(m_columns.size());
}

QString GridViewContent::columnTitle(int column) const {
    return m_grid.columnTitle(m_columns.at(column));
}

int GridViewContent::columnWidth(int column) const {
    // The shown width (fitted to the grid when it fits its columns), else the width as designed.
    const int shown = m_grid.view()->columnWidth(m_columns.at(column));
    // A zero shown width falls back to the grid's own columnWidth().
    return shown > 0 ? shown : m_grid.columnWidth(m_columns.at(column));
}

Qt::Alignment GridViewContent::columnAlignment(int column) const {
    const int index = m_columns.at(column);
    const Qt::Alignment own = m_grid.column(index).alignment;
    if (own != Qt::Alignment())
        return own;
    // Example: a numeric field with no alignment of its own gives AlignRight | AlignVCenter.
    return (columnNumeric(column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

bool GridViewContent::columnNumeric(int column) const {
    const int fieldIndex = m_fieldIndexes.at(std::size_t(column));
    const ClientDataSet* dataSet = m_grid.dataSet();
    return dataSet && fieldIndex >= 0 && dataSet->field(fieldIndex).isNumeric();
}

int GridViewContent::rowCount() const {
    return m_rows;
}

QString GridViewContent::cell(int row, int column) const {
    const int fieldIndex = m_fieldIndexes.at(std::size_t(column));
    const ClientDataSet* dataSet = m_grid.dataSet();
    if (!dataSet || fieldIndex < 0 || row < 0 || row >= m_rows)
        return QString();
    return dataSet->displayTextAt(row, fieldIndex);
}

int GridViewContent::footerRowCount() const {
    return m_grid.footerVisible() ? 1 : 0;
}

QString GridViewContent::footerCell(int footerRow, int column) const {
    // Only footer row 0 exists, and only while the grid shows its footer.
    if (footerRow != 0 || !m_grid.footerVisible())
        return QString();
    return m_grid.footerText(m_columns.at(column));
}

} // namespace nv
