/*
 * Builds a data grid from a QTableView over DataSetModel, a custom header, a footer widget and a
 * separate horizontal scroll bar, stacked in a vertical layout. Column definitions live in the
 * model. Their changes arrive as columnsChanged or columnChanged and are applied to the view's
 * hidden state and section widths, then optionally fitted to the viewport. The flags
 * m_applyingWidths, m_restoringLayout and m_syncing mark resizes, moves and selection changes made
 * by code, so the signals these cause are not taken for user actions. When the user resizes or
 * moves columns, a delayed save writes their order and widths to a settings file, and the grid
 * restores them on first show. The dataset's current row and the view's current index follow each
 * other, and footer texts stay cached until a model change drops them.
 */
#include "DBGridEh.h"

#include "DataSetModel.h"
#include "GridFooter.h"
#include "GridHeader.h"
#include "MessageBox.h"
#include "dataset/DataSource.h"
#include "dataset/DisplayFormat.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace nv {

DBGridEh::DBGridEh(QWidget* parent)
    : QFrame(parent), m_model(new DataSetModel(this)), m_view(new QTableView(this)),
      m_header(new GridHeader(m_view)), m_footer(new GridFooter(m_view, this)),
      m_hbar(new QScrollBar(Qt::Horizontal, this)) {
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(false);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    QHeaderView* rows = m_view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 6 pixels of padding, and the user cannot resize rows.
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setDefaultAlignment(Qt::AlignCenter);
    // Wide enough for the current-row arrow plus 8 pixels.
    rows->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("▶")) + 8);
    m_header->setSectionsMovable(true);

    // The footer sits between the cells and the horizontal scroll bar, as in the classic grids: the
    // view's own bar is hidden and mirrored by one under the footer.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* inner = m_view->horizontalScrollBar();
    // Copies the hidden inner bar's range and steps; the outer bar is shown only when there is
    // something to scroll.
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int min, int max) {
        m_hbar->setRange(min, max);
        m_hbar->setPageStep(inner->pageStep());
        m_hbar->setSingleStep(inner->singleStep());
        m_hbar->setVisible(max > min);
    });
    // The two bars set each other's value. setValue emits valueChanged only on a real change, so
    // the exchange stops after one round.
    connect(inner, &QScrollBar::valueChanged, m_hbar, &QScrollBar::setValue);
    connect(m_hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    // The footer paints cells at column positions, so it repaints on every horizontal scroll.
    connect(inner, &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    m_hbar->hide();
    m_footer->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    layout->addWidget(m_hbar);

    // The footer asks for its texts and alignments by logical column through these callbacks.
    m_footer->cellText = [this](int column) { return footerText(column); };
    m_footer->cellAlignment = [this](int column) {
        return m_model->columnAlignment(column) & Qt::AlignHorizontal_Mask;
    };

    connect(m_header, &QHeaderView::sectionClicked, this, &DBGridEh::titleClicked);
    connect(m_header, &QHeaderView::sectionResized, this, &DBGridEh::onSectionResized);
    connect(m_header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    // Moves made by restoreLayout are not saved back.
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_restoringLayout)
            layoutChangedByUser();
    });
    connect(m_header, &QHeaderView::geometriesChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onViewCurrentChanged(current); });
    connect(m_model, &DataSetModel::currentRowChanged, this, &DBGridEh::selectCurrentRow);
    connect(m_model, &DataSetModel::columnsChanged, this, &DBGridEh::applyColumns);
    // Only the changed column is applied again, then fitting and the footer follow.
    connect(m_model, &DataSetModel::columnChanged, this, [this](int index) {
        applyColumn(index);
        fitColumns();
        invalidateFooter();
    });
    // Any change to rows or data can change a sum, so the whole footer cache is dropped.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGridEh::invalidateFooter);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DBGridEh::invalidateFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DBGridEh::invalidateFooter);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DBGridEh::invalidateFooter);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &DBGridEh::invalidateFooter);

    // A drag along a title's edge resizes many times: the layout is written once it rests.
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(300);
    connect(m_saveTimer, &QTimer::timeout, this, &DBGridEh::saveLayout);

    // Watches the viewport for double clicks, including below the last row, and for resizes that
    // trigger fitting.
    m_view->viewport()->installEventFilter(this);
    setFocusProxy(m_view);
}

DBGridEh::~DBGridEh() {
    // Flushes a pending delayed save so the user's last resize or move is not lost.
    if (m_saveTimer->isActive())
        saveLayout();
    // The children go after this object: nothing they do while they are destroyed may reach it.
    m_view->viewport()->removeEventFilter(this);
    m_view->selectionModel()->disconnect(this);
    m_view->horizontalScrollBar()->disconnect(this);
    m_model->disconnect(this);
    m_header->disconnect(this);
}

void DBGridEh::setDataSource(DataSource* dataSource) {
    m_model->setDataSource(dataSource);
}

DataSource* DBGridEh::dataSource() const {
    return m_model->dataSource();
}

ClientDataSet* DBGridEh::dataSet() const {
    return m_model->dataSet();
}

// ---- Columns -------------------------------------------------------------------------------------------

int DBGridEh::addColumn(const GridColumn& column) {
    return m_model->addColumn(column);
}

// A width of 0 leaves the width to designWidth.
int DBGridEh::addColumn(const QString& fieldName, const QString& title, int width) {
    GridColumn column;
    column.fieldName = fieldName;
    column.title = title;
    column.width = width;
    return addColumn(column);
}

void DBGridEh::clearColumns() {
    m_model->setColumns({});
}

int DBGridEh::columnCount() const {
    return m_model->columnCount();
}

const GridColumn& DBGridEh::column(int index) const {
    return m_model->column(index);
}

void DBGridEh::setColumn(int index, const GridColumn& column) {
    m_model->setColumn(index, column);
}

int DBGridEh::columnOfField(const QString& fieldName) const {
    return m_model->columnOfField(fieldName);
}

QString DBGridEh::columnTitle(int index) const {
    return m_model->columnTitle(index);
}

void DBGridEh::setColumnTitle(int index, const QString& title) {
    // Each one-property setter copies the column, changes one member and writes the whole column
    // back through the model.
    GridColumn updated = column(index);
    updated.title = title;
    setColumn(index, updated);
}

bool DBGridEh::columnVisible(int index) const {
    return column(index).visible;
}

void DBGridEh::setColumnVisible(int index, bool visible) {
    GridColumn updated = column(index);
    updated.visible = visible;
    setColumn(index, updated);
}

int DBGridEh::columnWidth(int index) const {
    return designWidth(index);
}

void DBGridEh::setColumnWidth(int index, int pixels) {
    GridColumn updated = column(index);
    updated.width = pixels;
    setColumn(index, updated);
}

void DBGridEh::setColumnWidthChars(int index, int characters) {
    // Example: 10 characters at an average width of 7 px give 10 * 7 + 10 = 80 px.
    setColumnWidth(index, characters * fontMetrics().averageCharWidth() + 10);
}

void DBGridEh::setColumnTitleAlignment(int index, Qt::Alignment alignment) {
    GridColumn updated = column(index);
    updated.titleAlignment = alignment;
    setColumn(index, updated);
}

void DBGridEh::setTitleAlignment(Qt::Alignment alignment) {
    for (int i = 0; i < columnCount(); ++i)
        setColumnTitleAlignment(i, alignment);
}

void DBGridEh::setColumnReadOnly(int index, bool readOnly) {
    GridColumn updated = column(index);
    updated.readOnly = readOnly;
    setColumn(index, updated);
}

void DBGridEh::setColumnFooter(int index, FooterKind kind, const QString& value) {
    GridColumn updated = column(index);
    updated.footerKind = kind;
    // Only the member that matches the kind keeps `value`; the other is cleared, and None clears
    // both.
    updated.footerText = kind == FooterKind::Text ? value : QString();
    updated.footerField = kind == FooterKind::Sum ? value : QString();
    setColumn(index, updated);
}

QList<int> DBGridEh::visibleColumns() const {
    QList<int> shown;
    // Walks visual positions so the result follows the user's column order; logicalIndex maps each
    // position back to the model's index.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (logical >= 0 && logical < columnCount() && column(logical).visible)
            shown.append(logical);
    }
    return shown;
}

int DBGridEh::designWidth(int index) const {
    const GridColumn& updated = column(index);
    // An explicit width wins; otherwise the width is derived from the field and the title.
    if (updated.width > 0)
        return updated.width;
    const Field* field = m_model->columnField(index);
    const int characters = field ? field->displayWidth() : 0;
    const int fromField = characters * fontMetrics().averageCharWidth() + 10;
    // Never narrower than the title.
    const int fromTitle = m_header->fontMetrics().horizontalAdvance(columnTitle(index)) + 12;
    // Example: a field 20 characters wide at 6 px gives 130 px, and a title measuring 150 px gives
    // 162, so 162 is used. With no field or a zero display width, the base is 64 px.
    return qMax(characters > 0 ? fromField : 64, fromTitle);
}

void DBGridEh::applyColumn(int index) {
    if (index < 0 || index >= columnCount())
        return;
    m_view->setColumnHidden(index, !column(index).visible);
    // Marks the resize as made by code, so onSectionResized does not store it as the user's width.
    m_applyingWidths = true;
    m_header->resizeSection(index, designWidth(index));
    m_applyingWidths = false;
}

void DBGridEh::applyColumns() {
    for (int i = 0; i < columnCount(); ++i)
        applyColumn(i);
    // Columns set anew after the grid was shown take the remembered layout too.
    if (m_layoutShown)
        restoreLayout();
    fitColumns();
    invalidateFooter();
}

QList<int> fittedColumnWidths(const QList<int>& design, int available) {
    int total = 0;
    for (int width : design)
        total += width;
    QList<int> widths;
    // With nothing to scale from or into, the design widths come back unchanged.
    if (total <= 0 || available <= 0)
        return design;
    if (total <= available) {
        // Wider than designed: every column grows in proportion, the last takes the rounding.
        int used = 0;
        for (int i = 0; i < design.size(); ++i) {
            const bool last = i == design.size() - 1;
            // Example: designs of 100 and 200 fitted into 450: the first gets 100 * 450 / 300 =
            // 150 and the last gets 450 - 150 = 300. No column goes below 8 px.
            widths.append(last ? qMax(8, available - used)
                               : qMax(8, int(qint64(design[i]) * available / total)));
            used += widths.last();
        }
        return widths;
    }
    // Narrower than designed: only what a column has beyond kKeptColumnWidth gives way, in proportion,
    // so the wide columns of long texts shrink and numbers and dates keep their width. What cannot
    // give way is reached with the horizontal scroll bar.
    int flexible = 0;
    for (int width : design)
        flexible += qMax(0, width - kKeptColumnWidth);
    // At most the flexible part is taken; any overflow beyond it stays and is reached by
    // scrolling.
    const int excess = qMin(total - available, flexible);
    int given = 0;
    for (int i = 0; i < design.size(); ++i) {
        const int spare = qMax(0, design[i] - kKeptColumnWidth);
        // Example: designs 300, 100 and 200 fitted into 400 give a total of 600 and an excess of
        // 200. The parts beyond 120 are 180, 0 and 80, so flexible is 260. The shares are 180 *
        // 200 / 260 = 138 and 80 * 200 / 260 = 61, which gives widths 162, 100 and 139 with 199
        // given.
        const int share = flexible > 0 ? int(qint64(spare) * excess / flexible) : 0;
        widths.append(design[i] - share);
        given += share;
    }
    // Rounding: the widest column gives the few pixels left.
    if (given < excess && !widths.isEmpty()) {
        const auto widest = std::max_element(widths.begin(), widths.end());
        *widest = qMax(kKeptColumnWidth, *widest - (excess - given));
    }
    return widths;
}

void DBGridEh::fitColumns() {
    // With fitting off, columns keep the widths that applyColumn set.
    if (!m_autoFit)
        return;
    const QList<int> shown = visibleColumns();
    int total = 0;
    for (int index : shown)
        total += designWidth(index);
    // The viewport width leaves out the row indicator and the vertical scroll bar.
    const int available = m_view->viewport()->width();
    if (shown.isEmpty() || total <= 0 || available <= 0)
        return;
    QList<int> design;
    for (int index : shown)
        design.append(designWidth(index));
    // widths[i] belongs to shown[i]; the two lists share positions.
    const QList<int> widths = fittedColumnWidths(design, available);
    m_applyingWidths = true;
    for (int i = 0; i < shown.size(); ++i)
        m_header->resizeSection(shown[i], widths[i]);
    m_applyingWidths = false;
}

void DBGridEh::onSectionResized(int index, int, int newSize) {
    // Footer cells follow the column widths, so every resize repaints the footer, whether made by
    // code or by the user.
    m_footer->update();
    if (m_applyingWidths || index < 0 || index >= columnCount())
        return;
    // The user dragged a title's edge: that is the column's width from now on.
    m_model->storeColumnWidth(index, newSize);
    if (!m_restoringLayout)
        layoutChangedByUser();
}

// ---- Remembered layout -----------------------------------------------------------------------------------

namespace {

// One path shared by every grid in the process, created on first use.
QString& layoutFilePath() {
    static QString path;
    return path;
}

} // namespace

void DBGridEh::setLayoutFile(const QString& path) {
    layoutFilePath() = path;
}

QString DBGridEh::layoutFile() {
    return layoutFilePath();
}

QString DBGridEh::layoutKey() const {
    const QWidget* top = window();
    // There is no key when the grid is its own window or the window has no object name, and
    // without a key saving and restoring are off.
    if (!top || top == this || top->objectName().isEmpty())
        return {};
    // Unnamed grids share the name "Grid": a window named "Orders" with an unnamed grid gives
    // "Orders/Grid".
    const QString grid = objectName().isEmpty() ? QStringLiteral("Grid") : objectName();
    return top->objectName() + QLatin1Char('/') + grid;
}

QString DBGridEh::layoutName(int index) const {
    const GridColumn& shown = column(index);
    // Columns are matched by upper-cased field name, so letter case does not matter; a column
    // without a field falls back to its shown title.
    return shown.fieldName.isEmpty() ? columnTitle(index) : shown.fieldName.toUpper();
}

void DBGridEh::layoutChangedByUser() {
    // Each change restarts the single-shot timer, which delays the write until 300 ms after the
    // last change.
    if (!layoutFile().isEmpty() && !layoutKey().isEmpty())
        m_saveTimer->start();
}

void DBGridEh::saveLayout() {
    // Stopped first so that a direct call also cancels a pending timed save.
    m_saveTimer->stop();
    const QString key = layoutKey();
    if (layoutFile().isEmpty() || key.isEmpty() || columnCount() == 0)
        return;
    // One entry per column in the order shown: "name|width".
    QStringList entries;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (logical >= 0 && logical < columnCount())
            entries.append(layoutName(logical) + QLatin1Char('|') + QString::number(designWidth(logical)));
    }
    QSettings settings(layoutFile(), QSettings::IniFormat);
    // Kept as a string list under "<key>/Columns" in the INI file.
    settings.setValue(key + QStringLiteral("/Columns"), entries);
}

void DBGridEh::restoreLayout() {
    const QString key = layoutKey();
    if (layoutFile().isEmpty() || key.isEmpty() || columnCount() == 0)
        return;
    const QStringList entries =
        QSettings(layoutFile(), QSettings::IniFormat).value(key + QStringLiteral("/Columns")).toStringList();
    if (entries.isEmpty())
        return;
    m_restoringLayout = true;
    m_applyingWidths = true;
    // placed keeps two entries with the same name from claiming one column; a repeated name goes
    // to the next unplaced column that matches.
    QList<bool> placed(columnCount(), false);
    int target = 0;
    for (const QString& entry : entries) {
        // The last bar is used, so a title that contains '|' keeps its whole name.
        const qsizetype bar = entry.lastIndexOf(QLatin1Char('|'));
        // bar <= 0 also skips entries with an empty name.
        if (bar <= 0)
            continue;
        const QString name = entry.left(bar);
        bool ok = false;
        // A bad or non-positive width still lets the entry set the column's position.
        const int width = entry.mid(bar + 1).toInt(&ok);
        int index = -1;
        for (int i = 0; i < columnCount() && index < 0; ++i)
            if (!placed[i] && layoutName(i) == name)
                index = i;
        if (index < 0)
            continue;
        placed[index] = true;
        if (ok && width > 0) {
            m_model->storeColumnWidth(index, width);
            m_header->resizeSection(index, width);
        }
        // Example: saved entries B|80 and A|60 with columns shown as A, B, C. B moves from
        // position 1 to 0, A is then already at 1, and C stays last behind the known columns.
        const int from = m_header->visualIndex(index);
        if (from >= 0 && from != target)
            m_header->moveSection(from, target);
        ++target;
    }
    m_applyingWidths = false;
    m_restoringLayout = false;
    // Restored widths are design widths; fitting then scales them to the current viewport.
    fitColumns();
}

void DBGridEh::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Restoring waits for the first show, when the grid sits in its window and layoutKey can name
    // it.
    if (!m_layoutShown) {
        m_layoutShown = true;
        restoreLayout();
    }
}

// ---- Sort marks ------------------------------------------------------------------------------------------

void DBGridEh::setSortMark(int index, SortMark mark) {
    GridColumn updated = column(index);
    updated.sortMark = mark;
    setColumn(index, updated);
}

SortMark DBGridEh::sortMark(int index) const {
    return column(index).sortMark;
}

void DBGridEh::clearSortMarks() {
    for (int i = 0; i < columnCount(); ++i) {
        if (sortMark(i) != SortMark::None)
            setSortMark(i, SortMark::None);
    }
}

// ---- Options ---------------------------------------------------------------------------------------------

void DBGridEh::setRowSelect(bool on) {
    m_view->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // Selects the current row again so the new behaviour, whole row or single cell, shows at once.
    selectCurrentRow();
}

bool DBGridEh::rowSelect() const {
    return m_view->selectionBehavior() == QAbstractItemView::SelectRows;
}

void DBGridEh::setReadOnly(bool readOnly) {
    m_model->setReadOnly(readOnly);
    m_view->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed);
}

bool DBGridEh::isReadOnly() const {
    return m_model->isReadOnly();
}

void DBGridEh::setAutoFitColumns(bool on) {
    m_autoFit = on;
    if (on)
        fitColumns();
    else
        applyColumns();
}

void DBGridEh::setIndicatorVisible(bool visible) {
    m_view->verticalHeader()->setVisible(visible);
}

void DBGridEh::setTitleFont(const QFont& font) {
    m_header->setFont(font);
}

// ---- Footer ----------------------------------------------------------------------------------------------

void DBGridEh::setFooterVisible(bool visible) {
    m_footer->setVisible(visible);
}

bool DBGridEh::footerVisible() const {
    // isHidden reports the footer's own setting even while the grid itself is not shown.
    return !m_footer->isHidden();
}

void DBGridEh::setFooterColor(const QColor& color) {
    m_footer->setColor(color);
}

void DBGridEh::invalidateFooter() {
    // Texts are recomputed on the next paint rather than on each change.
    m_footerValid = false;
    m_footer->update();
}

QString DBGridEh::footerText(int index) const {
    // All columns are computed together on the first request after the cache is dropped; the
    // mutable cache lets this const getter fill it.
    if (!m_footerValid) {
        m_footerTexts.clear();
        for (int i = 0; i < columnCount(); ++i)
            m_footerTexts.insert(i, computeFooter(i));
        m_footerValid = true;
    }
    // An unknown index gives an empty string.
    return m_footerTexts.value(index);
}

QString DBGridEh::computeFooter(int index) const {
    const GridColumn& updated = column(index);
    switch (updated.footerKind) {
    case FooterKind::None:
        return QString();
    case FooterKind::Text:
        return updated.footerText;
    case FooterKind::Sum:
        break;
    }
    const ClientDataSet* dataSet = this->dataSet();
    // An empty footerField sums the column's own field.
    const QString name = updated.footerField.isEmpty() ? updated.fieldName : updated.footerField;
    const Field* field = dataSet ? dataSet->findField(name) : nullptr;
    if (!field)
        return QString();
    double sum = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Reads each row's value by the field's index through the model; nulls are skipped and
        // every other value adds as a double.
        const QVariant value = m_model->fieldValue(row, field->index());
        if (!value.isNull())
            sum += value.toDouble();
    }
    const QString format = updated.footerFormat.isEmpty() ? field->displayFormat() : updated.footerFormat;
    // Uses the column's footer format first, then the field's display format, and otherwise a
    // plain number.
    return format.isEmpty() ? plainNumber(sum) : formatNumber(sum, format);
}

// ---- Cells and the current row ----------------------------------------------------------------------------

int DBGridEh::rowCount() const {
    return m_model->rowCount();
}

QString DBGridEh::cellText(int row, int column) const {
    return m_model->cellText(row, column);
}

void DBGridEh::setCellStyle(std::function<void(const GridCell&, GridCellStyle&)> rule) {
    m_model->cellStyle = std::move(rule);
    // Repaints the visible cells so the new rule applies at once.
    m_view->viewport()->update();
}

void DBGridEh::selectCurrentRow() {
    const int row = m_model->currentRow();
    // m_syncing marks the selection change as the grid's own, so onViewCurrentChanged does not
    // move the dataset again.
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        m_view->selectionModel()->clearCurrentIndex();
        m_view->selectionModel()->clearSelection();
    } else {
        int column = m_view->currentIndex().column();
        // Keeps the user's column while it is still shown; otherwise takes the first visible
        // column in display order, or column 0.
        if (column < 0 || m_view->isColumnHidden(column)) {
            const QList<int> shown = visibleColumns();
            column = shown.isEmpty() ? 0 : shown.first();
        }
        const QModelIndex index = m_model->index(row, column);
        if (index.isValid()) {
            m_view->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect |
                           (rowSelect() ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
            m_view->scrollTo(index);
        }
    }
    m_syncing = false;
}

void DBGridEh::onViewCurrentChanged(const QModelIndex& current) {
    if (m_syncing || !current.isValid())
        return;
    ClientDataSet* dataSet = this->dataSet();
    // No move when the view already sits on the dataset's row.
    if (!dataSet || current.row() == m_model->currentRow())
        return;
    try {
        // Record numbers count from 1 and model rows from 0.
        dataSet->setRecNo(current.row() + 1);
    } catch (const std::exception& error) {
        // Leaving a record that cannot be posted: the grid goes back to the dataset's row.
        showStandardError(this, QString::fromStdString(error.what()));
    }
    // When the move failed or landed elsewhere, the view is put back on the dataset's row.
    if (m_model->currentRow() != current.row())
        selectCurrentRow();
}

bool DBGridEh::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport()) {
        // Emitted for any double click in the viewport, whether or not it hits a row.
        if (event->type() == QEvent::MouseButtonDblClick)
            emit dblClicked();
        else if (event->type() == QEvent::Resize)
            fitColumns();
    }
    // Events are always passed on, so the view still handles them.
    return QFrame::eventFilter(watched, event);
}

} // namespace nv
