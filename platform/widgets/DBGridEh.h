#pragma once

#include "GridColumn.h"

#include <QFrame>
#include <QHash>
#include <functional>

class QScrollBar;
class QTimer;
class QTableView;

namespace nv {

/// Columns up to this wide (in pixels) keep their width when a grid that fits its columns is narrower
/// than their design widths: archive numbers and dates.
inline constexpr int kKeptColumnWidth = 120;

/// The widths of columns of `design` widths fitted to `available` pixels. Wider: every column grows
/// in proportion. Narrower: only the part of each column beyond kKeptColumnWidth gives way, in
/// proportion; when that is not enough the columns stay wider than `available` (a scroll bar shows).
QList<int> fittedColumnWidths(const QList<int>& design, int available);

class ClientDataSet;
class DataSetModel;
class DataSource;
class GridFooter;
class GridHeader;

/// The data grid: a table view over a data source's dataset (read in place through DataSetModel)
/// with grid columns, sort marks on the titles, an optional footer row under the columns, and the
/// dataset's current row kept in step with the grid's current row both ways.
///
/// Without columns of its own the grid shows one column per visible field (title = display label,
/// width = display width in characters). Column indexes are the grid's own (logical) indexes; a
/// hidden column keeps its index.
class DBGridEh : public QFrame {
    Q_OBJECT

public:
    explicit DBGridEh(QWidget* parent = nullptr);
    ~DBGridEh() override;

    QTableView* view() const { return m_view; }
    DataSetModel* model() const { return m_model; }

    void setDataSource(DataSource* dataSource);
    DataSource* dataSource() const;
    /// The data source's dataset while it is open, else null.
    ClientDataSet* dataSet() const;

    // ---- Columns -------------------------------------------------------------------------------------
    int addColumn(const GridColumn& column);
    int addColumn(const QString& fieldName, const QString& title = QString(), int width = 0);
    /// Back to the default columns (one per visible field).
    void clearColumns();
    int columnCount() const;
    const GridColumn& column(int index) const;
    void setColumn(int index, const GridColumn& column);
    /// The first column showing the field (name compared without regard to case), or -1.
    int columnOfField(const QString& fieldName) const;
    /// The title as shown: the column's own, else the field's display label.
    QString columnTitle(int index) const;
    void setColumnTitle(int index, const QString& title);
    bool columnVisible(int index) const;
    void setColumnVisible(int index, bool visible);
    /// Width in pixels as set (the design width); the shown width may be fitted to the grid.
    int columnWidth(int index) const;
    void setColumnWidth(int index, int pixels);
    /// Width for `characters` average characters of the grid's font.
    void setColumnWidthChars(int index, int characters);
    void setColumnTitleAlignment(int index, Qt::Alignment alignment);
    /// Every column's title alignment at once (the list windows centre all titles).
    void setTitleAlignment(Qt::Alignment alignment);
    void setColumnReadOnly(int index, bool readOnly);
    /// Footer cell: a fixed text (FooterKind::Text, `value` the text) or the sum of a field
    /// (FooterKind::Sum, `value` the field name; empty: the column's field).
    void setColumnFooter(int index, FooterKind kind, const QString& value = QString());
    /// Visible columns in the order they are shown (for export and printing).
    QList<int> visibleColumns() const;

    // ---- Sort marks ------------------------------------------------------------------------------------
    void setSortMark(int index, SortMark mark);
    SortMark sortMark(int index) const;
    void clearSortMarks();

    // ---- Options ---------------------------------------------------------------------------------------
    /// Whole-row selection (the current row is highlighted across all columns).
    void setRowSelect(bool on);
    bool rowSelect() const;
    /// No editing in the grid (the default). Otherwise cells of writable fields can be edited.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    /// Scale the visible columns' widths so that together they fill the grid's width.
    void setAutoFitColumns(bool on);
    bool autoFitColumns() const { return m_autoFit; }
    /// The row indicator on the left (shows the current row and its edit state).
    void setIndicatorVisible(bool visible);
    void setTitleFont(const QFont& font);

    // ---- Footer ----------------------------------------------------------------------------------------
    void setFooterVisible(bool visible);
    bool footerVisible() const;
    void setFooterColor(const QColor& color);
    /// The text of a column's footer cell (empty for columns without footer).
    QString footerText(int index) const;

    // ---- Cells -----------------------------------------------------------------------------------------
    int rowCount() const;
    /// The text a cell shows (yes/no columns: the field's display text).
    QString cellText(int row, int column) const;
    /// Display rule: called for every painted cell, may set its colours and font.
    void setCellStyle(std::function<void(const GridCell&, GridCellStyle&)> rule);

    // ---- Remembered layout -----------------------------------------------------------------------------
    /// The settings file in which grids remember the widths and the order the user gave their columns,
    /// each under its window's object name (and its own object name, for windows with several grids).
    /// Empty (the default): nothing is remembered.
    static void setLayoutFile(const QString& path);
    static QString layoutFile();
    /// "window/grid" under which this grid's layout is kept; empty when the window has no name.
    QString layoutKey() const;
    /// Writes the columns' widths and order now (they are written shortly after every change anyway).
    void saveLayout();
    /// Gives the columns the widths and order last saved for this grid's window. Columns are known by
    /// their field (or title); columns saved that the grid no longer has are passed over, new ones keep
    /// their place after the known ones. Done when the grid is first shown and when its columns change.
    void restoreLayout();

signals:
    /// A column title was clicked (the column's logical index).
    void titleClicked(int column);
    /// The grid was double-clicked (anywhere in its cell area, also below the last row).
    void dblClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyColumns();
    void applyColumn(int index);
    void fitColumns();
    int designWidth(int index) const;
    void selectCurrentRow();
    void onViewCurrentChanged(const QModelIndex& current);
    void onSectionResized(int index, int oldSize, int newSize);
    void invalidateFooter();
    QString computeFooter(int index) const;
    QString layoutName(int index) const;
    void layoutChangedByUser();

    DataSetModel* m_model;
    QTableView* m_view;
    GridHeader* m_header;
    GridFooter* m_footer;
    QScrollBar* m_hbar;
    bool m_autoFit = false;
    bool m_syncing = false;
    bool m_applyingWidths = false;
    bool m_layoutShown = false; ///< restored once on the first show
    bool m_restoringLayout = false;
    QTimer* m_saveTimer;
    mutable QHash<int, QString> m_footerTexts;
    mutable bool m_footerValid = false;
};

} // namespace nv
