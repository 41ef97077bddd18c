/*
 * Presents the active dataset of a DataSource as a flat table model for a grid view. Each column
 * names a field, and rows are read from the dataset by position. Columns are either given
 * explicitly or, while none are given, rebuilt in resetAll from the dataset's visible fields.
 * resolveFields caches each column's field index in m_fieldIndex, parallel to m_columns. Source
 * signals lead to a full reset, a repaint of a row or column, or a redraw of the row indicator,
 * and m_fetching holds all of these off while fetchMore loads rows.
 */
#include "DataSetModel.h"

#include "MessageBox.h"
#include "dataset/DataSource.h"

#include <exception>

namespace nv {

namespace {

QString errorText(const std::exception& error) {
    return QString::fromStdString(error.what());
}

// Rows the grid shows: the record being inserted is a row of its own, although the dataset does not
// count it among its records until it is posted.
int shownRows(const ClientDataSet* dataSet) {
    if (!dataSet)
        return 0;
    // Example: 10 records while a record is being inserted gives 11 rows.
    return dataSet->recordCount() + (dataSet->state() == DataSetState::Insert ? 1 : 0);
}

} // namespace

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSource(DataSource* dataSource) {
    if (m_dataSource == dataSource)
        return;
    // Only this model's connections to the old source are cut.
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = dataSource;
    if (m_dataSource) {
        connect(m_dataSource, &DataSource::rowsChanged, this, &DataSetModel::onRowsChanged);
        connect(m_dataSource, &DataSource::recordMoved, this, &DataSetModel::onRecordMoved);
        connect(m_dataSource, &DataSource::dataChanged, this, &DataSetModel::onDataChanged);
        connect(m_dataSource, &DataSource::stateChanged, this, &DataSetModel::onStateChanged);
    }
    // The model is rebuilt and views are told the current row may have moved, even when the new
    // source is null.
    resetAll();
    emit currentRowChanged();
}

ClientDataSet* DataSetModel::dataSet() const {
    // A disabled source or an inactive dataset reads as no dataset, so the grid shows no rows and
    // default columns become empty.
    if (!m_dataSource || !m_dataSource->isEnabled())
        return nullptr;
    ClientDataSet* dataSet = m_dataSource->dataSet();
    return dataSet && dataSet->active() ? dataSet : nullptr;
}

void DataSetModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    // An empty list switches to default columns, which resetAll builds from the dataset's visible
    // fields.
    m_defaultColumns = columns.isEmpty();
    resolveFields();
    endResetModel();
    // Runs after endResetModel, since resetAll opens a reset of its own.
    resetAll();
    emit columnsChanged();
}

int DataSetModel::addColumn(const GridColumn& column) {
    if (m_defaultColumns) {
        // The first column of its own replaces the default ones.
        beginResetModel();
        m_columns.clear();
        m_fieldIndex.clear();
        m_defaultColumns = false;
        endResetModel();
    }
    // The new column goes at the end, and its index is returned.
    const int index = int(m_columns.size());
    beginInsertColumns(QModelIndex(), index, index);
    m_columns.append(column);
    resolveFields();
    endInsertColumns();
    emit columnsChanged();
    return index;
}

void DataSetModel::setColumn(int index, const GridColumn& column) {
    // index must name an existing column. The column is replaced in place, and its header and its
    // cells in every shown row are repainted.
    m_columns[index] = column;
    resolveFields();
    emit headerDataChanged(Qt::Horizontal, index, index);
    if (m_rows > 0)
        emit dataChanged(this->index(0, index), this->index(m_rows - 1, index));
    emit columnChanged(index);
}

int DataSetModel::columnOfField(const QString& fieldName) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        // Field names match regardless of case. The first match is returned, or -1 when there is
        // none.
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field* DataSetModel::columnField(int column) const {
    ClientDataSet* dataSet = this->dataSet();
    // There is no field for a column without a field name, for an out-of-range column, or when
    // there is no active dataset.
    if (!dataSet || column < 0 || column >= m_columns.size() || m_columns[column].fieldName.isEmpty())
        return nullptr;
    return dataSet->findField(m_columns[column].fieldName);
}

QString DataSetModel::columnTitle(int column) const {
    // The title comes from the column, then from the field's display label, then from the bare
    // field name.
    const GridColumn& spec = m_columns.at(column);
    if (!spec.title.isEmpty())
        return spec.title;
    if (const Field* field = columnField(column))
        return field->displayLabel();
    return spec.fieldName;
}

Qt::Alignment DataSetModel::columnAlignment(int column) const {
    const GridColumn& spec = m_columns.at(column);
    if (spec.alignment != Qt::Alignment())
        return spec.alignment;
    const Field* field = columnField(column);
    // Without an alignment of its own, a numeric field aligns right and any other aligns left,
    // both centred vertically.
    return (field && field->isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

void DataSetModel::resolveFields() {
    m_fieldIndex.clear();
    const ClientDataSet* dataSet = this->dataSet();
    for (const GridColumn& column : m_columns) {
        const Field* field =
            dataSet && !column.fieldName.isEmpty() ? dataSet->findField(column.fieldName) : nullptr;
        // -1 marks a column whose field is not found, for which cellText and the check state give
        // empty values.
        m_fieldIndex.append(field ? field->index() : -1);
    }
}

void DataSetModel::resetAll() {
    beginResetModel();
    const ClientDataSet* dataSet = this->dataSet();
    bool columnsRebuilt = false;
    // Default columns are rebuilt on every reset but replaced only when their field names differ,
    // so views get columnsChanged only for a real change.
    if (m_defaultColumns) {
        QList<GridColumn> columns;
        if (dataSet) {
            for (int i = 0; i < dataSet->fieldCount(); ++i) {
                const Field& field = dataSet->field(i);
                if (field.isVisible()) {
                    GridColumn column;
                    column.fieldName = field.fieldName();
                    columns.append(column);
                }
            }
        }
        auto names = [](const QList<GridColumn>& list) {
            QStringList out;
            for (const GridColumn& column : list)
                out.append(column.fieldName);
            return out;
        };
        columnsRebuilt = names(columns) != names(m_columns);
        if (columnsRebuilt)
            m_columns = columns;
    }
    resolveFields();
    // The row count is taken here and otherwise changes only when fetchMore inserts rows. Cell
    // readers check rows against it.
    m_rows = shownRows(dataSet);
    // The indicator row is remembered so that moveIndicator knows which header to redraw later.
    m_indicatorRow = currentRow();
    endResetModel();
    if (columnsRebuilt)
        emit columnsChanged();
}

bool DataSetModel::syncRowCount() {
    // Returns true only when it had to reset, so that callers skip their smaller repaint.
    if (shownRows(dataSet()) == m_rows)
        return false;
    resetAll();
    return true;
}

int DataSetModel::currentRow() const {
    const ClientDataSet* dataSet = this->dataSet();
    // recNo counts from 1 and rows from 0, so record 1 is row 0. With no dataset the current row
    // is -1.
    return dataSet ? dataSet->recNo() - 1 : -1;
}

QString DataSetModel::cellText(int row, int column) const {
    const ClientDataSet* dataSet = this->dataSet();
    if (!dataSet || row < 0 || row >= m_rows || column < 0 || column >= m_fieldIndex.size())
        return QString();
    const int fieldIndex = m_fieldIndex[column];
    // A field index of -1, or one beyond the dataset's fields, gives empty text.
    if (fieldIndex < 0 || fieldIndex >= dataSet->fieldCount())
        return QString();
    try {
        return dataSet->displayTextAt(row, fieldIndex);
    } catch (const std::exception&) {
        // A row that vanished between the count and the paint: the next reset repaints it.
        return QString();
    }
}

QVariant DataSetModel::fieldValue(int row, int fieldIndex) const {
    const ClientDataSet* dataSet = this->dataSet();
    if (!dataSet || row < 0 || row >= m_rows || fieldIndex < 0 || fieldIndex >= dataSet->fieldCount())
        return QVariant();
    try {
        return dataSet->valueAt(row, fieldIndex);
    } catch (const std::exception&) {
        return QVariant();
    }
}

bool DataSetModel::isBooleanColumn(int column) const {
    const Field* field = columnField(column);
    return field && field->dataType() == FieldType::Boolean;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Yes/no columns are drawn as check boxes only.
        return isBooleanColumn(column) ? QVariant() : QVariant(cellText(row, column));
    case Qt::EditRole:
        return cellText(row, column);
    case Qt::CheckStateRole: {
        if (!isBooleanColumn(column))
            return QVariant();
        // Checked only when the value converts to true, so a null value reads as unchecked.
        const QVariant value = fieldValue(row, m_fieldIndex[column]);
        return value.toBool() ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columnAlignment(column));
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole: {
        // cellStyle is called once per asked role, each time with a fresh style, and only the part
        // for that role is used. A part left unset keeps the view's default.
        if (!cellStyle)
            return QVariant();
        GridCellStyle style;
        cellStyle(GridCell{row, column, cellText(row, column), row == currentRow()}, style);
        if (role == Qt::ForegroundRole && style.foreground.isValid())
            return style.foreground;
        if (role == Qt::BackgroundRole && style.background.isValid())
            return style.background;
        if (role == Qt::FontRole && style.fontSet)
            return style.font;
        return QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // Only the current row has a vertical header text; other rows get none.
        if (role != Qt::DisplayRole || section != currentRow())
            return QVariant();
        // The row indicator: the current row, marked as Delphi-style grids do while editing.
        const ClientDataSet* dataSet = this->dataSet();
        if (dataSet && dataSet->state() == DataSetState::Insert)
            return QStringLiteral("*");
        if (dataSet && dataSet->state() == DataSetState::Edit)
            return QStringLiteral("I");
        return QStringLiteral("▶");
    }
    if (section < 0 || section >= m_columns.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return columnTitle(section);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[section].titleAlignment);
    case SortMarkRole:
        return int(m_columns[section].sortMark);
    default:
        return QVariant();
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Field* field = columnField(index.column());
    // A cell is writable only when the model, the column and the field all allow writing and the
    // field is a data field. A field that is not found makes the cell read-only.
    const bool writable = !m_readOnly && !m_columns[index.column()].readOnly && field &&
                          !field->isReadOnly() && field->kind() == FieldKind::Data;
    if (writable)
        flags |= isBooleanColumn(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const bool boolean = isBooleanColumn(index.column());
    // A check box writes through CheckStateRole and other cells write through EditRole. Any other
    // role is refused.
    if ((boolean && role != Qt::CheckStateRole) || (!boolean && role != Qt::EditRole))
        return false;
    // flags() grants writing only when a field is found, which needs an active dataset, so dataSet
    // is set here.
    ClientDataSet* dataSet = this->dataSet();
    try {
        // The dataset's current record moves to the edited row (recNo is row + 1) and enters edit
        // mode before the field is written.
        if (currentRow() != index.row())
            dataSet->setRecNo(index.row() + 1);
        if (dataSet->state() == DataSetState::Browse)
            dataSet->edit();
        Field& field = dataSet->field(m_fieldIndex[index.column()]);
        if (boolean)
            field.setValue(value.toInt() == Qt::Checked);
        else
            field.setText(value.toString());
    } catch (const std::exception& error) {
        // Errors from moving, editing or writing are shown, and the edit is refused.
        showStandardError(nullptr, errorText(error));
        return false;
    }
    return true;
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    const ClientDataSet* dataSet = this->dataSet();
    // m_fetching keeps a fetch from starting while one is running.
    return !parent.isValid() && !m_fetching && dataSet && !dataSet->allFetched();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    ClientDataSet* dataSet = this->dataSet();
    // While this is set, the handlers of the source's signals return at once, so the fetched rows
    // are taken in below in one step.
    m_fetching = true;
    try {
        dataSet->fetchMore(1);
    } catch (const std::exception& error) {
        m_fetching = false;
        showStandardError(nullptr, errorText(error));
        // After a failed fetch, the whole model is rebuilt from what the dataset holds.
        resetAll();
        emit currentRowChanged();
        return;
    }
    m_fetching = false;
    // In the order received the new rows come after the others and the view keeps its place; a
    // sorted or filtered dataset places them among the others.
    const bool appended = dataSet->indexFieldNames().isEmpty() && dataSet->indexName().isEmpty() &&
                          !dataSet->filtered() && dataSet->state() != DataSetState::Insert;
    const int rows = shownRows(dataSet);
    // Example: 50 rows before and 100 after, in appended order, inserts rows 50 to 99. Otherwise
    // any change in count resets the model.
    if (rows > m_rows && appended) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows != m_rows) {
        resetAll();
        emit currentRowChanged();
    }
}

void DataSetModel::moveIndicator() {
    // Only the rows that lose and gain the indicator are drawn again (a register may be long).
    const int row = currentRow();
    // The old and the new indicator rows each get their header redrawn when they lie within the
    // shown rows. A row of -1 is skipped.
    for (const int changed : {m_indicatorRow, row}) {
        if (changed >= 0 && changed < m_rows)
            emit headerDataChanged(Qt::Vertical, changed, changed);
    }
    m_indicatorRow = row;
}

void DataSetModel::onRowsChanged() {
    // Skipped during fetchMore, which updates the model itself once the fetch ends. The other
    // handlers skip for the same reason.
    if (m_fetching)
        return;
    resetAll();
    emit currentRowChanged();
}

void DataSetModel::onRecordMoved() {
    if (m_fetching)
        return;
    if (!syncRowCount())
        moveIndicator();
    emit currentRowChanged();
}

void DataSetModel::onDataChanged(const Field* field) {
    if (m_fetching)
        return;
    if (syncRowCount()) {
        emit currentRowChanged();
        return;
    }
    const int row = currentRow();
    // The current row is repainted across all its columns.
    if (row >= 0 && row < m_rows && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    // A calculated field may have changed in every row (its dataset recomputed it from other data).
    if (field && field->kind() == FieldKind::Calculated && m_rows > 0) {
        // Every column showing that calculated field is repainted in all rows.
        for (int column = 0; column < m_fieldIndex.size(); ++column)
            if (m_fieldIndex[column] == field->index())
                emit dataChanged(index(0, column), index(m_rows - 1, column));
    }
}

void DataSetModel::onStateChanged() {
    if (m_fetching)
        return;
    if (!syncRowCount() && m_rows > 0 && !m_columns.isEmpty()) {
        // A post may have re-sorted rows or taken server-assigned values: repaint them all.
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
        // -1 makes moveIndicator redraw only the current row's header, whose mark follows the new
        // state.
        m_indicatorRow = -1;
        moveIndicator();
    }
    emit currentRowChanged();
}

} // namespace nv
