#pragma once

#include "GridColumn.h"
#include "dataset/DataSource.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <functional>

namespace nv {

class ClientDataSet;
class Field;

/// A table model over a dataset, read in place (nothing is copied): one model row per visible row
/// the dataset has received (and one for a record being inserted), one model column per grid
/// column. Cells are read with displayTextAt(), so the dataset's current row does not move while the
/// grid paints; the row being edited shows its unposted values. When the view scrolls to the end and the
/// dataset has more rows on the server, fetchMore() brings the next packet.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    /// Header role carrying a column's SortMark (as int).
    static constexpr int SortMarkRole = Qt::UserRole + 1;

    explicit DataSetModel(QObject* parent = nullptr);

    void setDataSource(DataSource* dataSource);
    DataSource* dataSource() const { return m_dataSource; }
    /// The data source's dataset while it is open, else null.
    ClientDataSet* dataSet() const;

    /// Sets the columns; an empty list means default columns: one per visible field of the dataset,
    /// rebuilt whenever the dataset opens.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    bool hasDefaultColumns() const { return m_defaultColumns; }
    int addColumn(const GridColumn& column);
    void setColumn(int index, const GridColumn& column);
    const GridColumn& column(int index) const { return m_columns.at(index); }
    /// The first column showing the field (name compared without regard to case), or -1.
    int columnOfField(const QString& fieldName) const;
    /// The field a column shows, or null (no field, dataset closed, unknown name).
    Field* columnField(int column) const;
    /// The column's title: its own, else the field's display label, else the field name.
    QString columnTitle(int column) const;
    /// The cells' alignment: the column's own, else right for numbers and left for the rest.
    Qt::Alignment columnAlignment(int column) const;
    /// Records a width the user gave a column (no repaint needed: the view already shows it).
    void storeColumnWidth(int column, int width) { m_columns[column].width = width; }

    /// No cell can be edited (the default); otherwise columns that are not read-only over
    /// writable fields can.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    /// Display rule: called for every painted cell, may set colours and font.
    std::function<void(const GridCell&, GridCellStyle&)> cellStyle;

    /// Text of a cell as the grid shows it (also for boolean columns: the field's display text).
    QString cellText(int row, int column) const;
    /// Value of a field (by index) in a row; the row being edited gives its unposted value.
    QVariant fieldValue(int row, int fieldIndex) const;
    /// The dataset's current row (0-based), or -1.
    int currentRow() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    /// The model's rows are in step with the dataset again and its current row may have moved.
    void currentRowChanged();
    /// Columns were replaced or rebuilt; widths and visibility must be applied again.
    void columnsChanged();
    /// A column's settings changed (title, footer, sort mark, visibility, width).
    void columnChanged(int column);

private:
    void onRowsChanged();
    void onRecordMoved();
    void onDataChanged(const Field* field);
    void onStateChanged();
    void resetAll();
    bool syncRowCount();
    void resolveFields();
    void moveIndicator();
    bool isBooleanColumn(int column) const;

    QPointer<DataSource> m_dataSource;
    QList<GridColumn> m_columns;
    QList<int> m_fieldIndex; ///< per column: the field's index in the dataset, -1 for none
    bool m_defaultColumns = true;
    bool m_readOnly = true;
    bool m_fetching = false;
    int m_rows = 0;
    int m_indicatorRow = -1; ///< the row whose header shows the current-row indicator
};

} // namespace nv
