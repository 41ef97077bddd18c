/*
 * Shows a grouped count two ways: as a bar, pie or line chart on one tab, and as a table with a
 * sum footer on another, both fed by one remote query. SetValues sets the counted column, the
 * dimension and the chart kind. The first showEvent sizes the window to the work area and runs
 * BtnQueryClick. BtnQueryClick builds the query text, removes the previous series and its axes,
 * reloads every row, then calls buildChart and setUpTable in that order. The radio rows rerun the
 * query when the kind or dimension changes, and print, export and save act on the chart and grid
 * as they stand.
 */
#include "RptModalTuZC.h"

#include "StatsQuery.h"
#include "client/exchange/ExportGrid.h"
#include "client/exchange/PrintGrid.h"
#include "dataset/Field.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/WaitCursor.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>

namespace nv {

namespace {

const char* const kKindCaptions[] = {"柱状图形", "饼状图形", "曲线图形"};

// Buttons get ids 0, 1, … in caption order, which chooseChartKind and chooseDimension use as
// indexes; the first button starts checked and the group keeps the choice exclusive.
QButtonGroup* choiceRow(QWidget* owner, QBoxLayout* row, const QString& label, const QStringList& captions) {
    row->addWidget(new QLabel(label, owner));
    auto* group = new QButtonGroup(owner);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions.at(i), owner);
        button->setChecked(i == 0);
        group->addButton(button, i);
        row->addWidget(button);
    }
    return group;
}

} // namespace

TFrmRptModal_Tu_ZC::TFrmRptModal_Tu_ZC(wire::RemoteConnection& connection, const QRect& workArea,
                                       QWidget* parent)
    : QDialog(parent), m_workArea(workArea) {
    // Queries run on the given connection through the "pQryPub" provider, and m_source exposes
    // m_query to the grid.
    m_query.setRemoteServer(&connection);
    m_query.setProviderName(QStringLiteral("pQryPub"));
    m_source.setDataSet(&m_query);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    QStringList kinds;
    for (const char* caption : kKindCaptions)
        kinds << QString::fromUtf8(caption);
    m_kindGroup = choiceRow(this, top, QStringLiteral("图形类型："), kinds);
    top->addSpacing(16);
    QStringList dimensions;
    for (const StatsDimension& dimension : statsDimensions())
        dimensions << QString::fromUtf8(dimension.label);
    m_dimensionGroup = choiceRow(this, top, QStringLiteral("分析类型："), dimensions);
    top->addStretch();
    auto* query = new QPushButton(QStringLiteral("查询"), this);
    auto* print = new QPushButton(QStringLiteral("打印"), this);
    auto* exportButton = new QPushButton(QStringLiteral("导出Excel"), this);
    auto* saveChartButton = new QPushButton(QStringLiteral("保存图表"), this);
    for (QPushButton* button : {query, print, exportButton, saveChartButton})
        top->addWidget(button);
    layout->addLayout(top);

    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignRight);
    m_chartView = new QChartView(m_chart, m_tabs);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_tabs->addTab(m_chartView, QStringLiteral("图表"));
    m_grid = new DBGridEh(m_tabs);
    m_grid->setDataSource(&m_source);
    m_grid->setFooterVisible(true);
    // Zero counts look empty: their text takes the background colour.
    m_grid->setCellStyle([this](const GridCell& cell, GridCellStyle& style) {
        // Only the exact text "0" is matched, so "0.0" or an empty cell keep their colour.
        if (cell.text == QLatin1String("0"))
            style.foreground = m_grid->view()->palette().color(QPalette::Base);
    });
    m_tabs->addTab(m_grid, QStringLiteral("表格"));
    layout->addWidget(m_tabs, 1);

    connect(query, &QPushButton::clicked, this, &TFrmRptModal_Tu_ZC::BtnQueryClick);
    connect(print, &QPushButton::clicked, this, &TFrmRptModal_Tu_ZC::BtnPrintClick);
    connect(exportButton, &QPushButton::clicked, this, &TFrmRptModal_Tu_ZC::BtnExportClick);
    connect(saveChartButton, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("保存图表"), QString(),
                                         QStringLiteral("PNG 图片 (*.png);;PDF 文件 (*.pdf)"));
        if (!path.isEmpty())
            saveChart(path);
    });
    connect(m_kindGroup, &QButtonGroup::idClicked, this, &TFrmRptModal_Tu_ZC::chooseChartKind);
    connect(m_dimensionGroup, &QButtonGroup::idClicked, this, &TFrmRptModal_Tu_ZC::chooseDimension);
}

TFrmRptModal_Tu_ZC::~TFrmRptModal_Tu_ZC() {
    // m_source is a member destroyed before QWidget deletes the child grid, so the grid is
    // detached from it first.
    m_grid->setDataSource(nullptr);
}

void TFrmRptModal_Tu_ZC::SetValues(const QString& chartKind, const QString& dimensionLabel,
                                   const QString& countLabel) {
    setWindowTitle(countLabel + QStringLiteral("分析"));
    // Lowercased because buildChart compares against lowercase kind names.
    m_chartKind = chartKind.toLower();
    m_dimensionLabel = dimensionLabel;
    m_countLabel = countLabel;
    // An unknown kind gives index -1, button() returns null, and the current choice stays.
    if (QAbstractButton* button = m_kindGroup->button(int(statsChartKinds().indexOf(m_chartKind))))
        button->setChecked(true);
    // No query runs here; the first showEvent runs it.
    for (std::size_t i = 0; i < statsDimensions().size(); ++i) {
        if (QString::fromUtf8(statsDimensions()[i].label) == dimensionLabel)
            m_dimensionGroup->button(int(i))->setChecked(true);
    }
}

void TFrmRptModal_Tu_ZC::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later shows, for example after a hide, keep the current size and data.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Inset from the work area by 10 on the left and 15 at the top, with width reduced by 20 and
    // height by 50.
    if (m_workArea.isValid())
        setGeometry(m_workArea.left() + 10, m_workArea.top() + 15, m_workArea.width() - 20,
                    m_workArea.height() - 50);
    m_tabs->setCurrentIndex(0);
    WaitCursor wait;
    BtnQueryClick();
}

void TFrmRptModal_Tu_ZC::chooseChartKind(int index) {
    const QString kind = statsChartKinds().value(index);
    // value() gives an empty string for an id outside the list, so unknown ids and the current
    // kind do nothing.
    if (kind.isEmpty() || kind == m_chartKind)
        return;
    m_chartKind = kind;
    BtnQueryClick();
}

void TFrmRptModal_Tu_ZC::chooseDimension(int index) {
    if (index < 0 || std::size_t(index) >= statsDimensions().size())
        return;
    const QString label = QString::fromUtf8(statsDimensions()[std::size_t(index)].label);
    const QString before = m_dimensionLabel;
    m_dimensionLabel = label;
    // The query text is refreshed even when the label is unchanged, but the query runs only on a
    // change.
    m_queryText = statsQueryText(m_dimensionLabel, m_countLabel);
    if (label != before)
        BtnQueryClick();
}

void TFrmRptModal_Tu_ZC::BtnQueryClick() {
    m_queryText = statsQueryText(m_dimensionLabel, m_countLabel);
    // removeSeries gives ownership of the series back, so the delete here frees it; the old axes
    // are taken off before buildChart adds new ones.
    if (m_series) {
        m_chart->removeSeries(m_series);
        for (QAbstractAxis* axis : m_chart->axes())
            m_chart->removeAxis(axis);
        delete m_series;
        m_series = nullptr;
    }
    {
        WaitCursor wait;
        m_query.close();
        m_query.setCommandText(m_queryText);
        // Field definitions are cleared because the dimension column changes with the query.
        m_query.clearFieldDefs();
        m_query.open();
        // All rows are fetched so the chart loop and the grid's sum footer see every group.
        m_query.fetchAll();
        ++m_queryCount;
    }
    buildChart();
    setUpTable();
}

void TFrmRptModal_Tu_ZC::buildChart() {
    QStringList labels;
    QList<qint64> values;
    qint64 total = 0;
    Field& label = m_query.fieldByName(m_dimensionLabel);
    Field& count = m_query.fieldByName(m_countLabel);
    // The null group shows as "（空）" in the table as well.
    label.onGetText = [](const Field& field, bool) {
        return statsGroupText(field.asString(), field.isNull());
    };
    for (m_query.first(); !m_query.eof(); m_query.next()) {
        labels << statsGroupText(label.asString(), label.isNull());
        values << count.asInteger();
        total += count.asInteger();
    }
    // Returns the dataset to its first row for the grid, since the loop ended past the last row.
    m_query.first();

    m_chart->setTitle(m_dimensionLabel + QStringLiteral("分析"));
    if (m_chartKind == QLatin1String("pieseries")) {
        auto* pie = new QPieSeries;
        for (int i = 0; i < labels.size(); ++i) {
            QPieSlice* slice =
                pie->append(labels.at(i) + QLatin1Char(' ') + statsPercentText(values.at(i), total),
                            double(values.at(i)));
            // Slices with a value of 0 get no label, so empty groups do not pile labels at one
            // point.
            slice->setLabelVisible(values.at(i) != 0);
        }
        m_series = pie;
        m_chart->addSeries(pie);
        m_chart->legend()->setVisible(true);
        return;
    }
    auto* xAxis = new QBarCategoryAxis;
    xAxis->append(labels);
    auto* yAxis = new QValueAxis;
    qint64 highest = 0;
    for (qint64 value : values)
        highest = std::max(highest, value);
    // The floor of 1 keeps a range above 0 when every count is 0. For example, highest 40 gives
    // 0..46 before applyNiceNumbers rounds it to even steps, and all zeros give 0..1.15.
    yAxis->setRange(0, double(std::max<qint64>(1, highest)) * 1.15);
    yAxis->applyNiceNumbers();
    yAxis->setLabelFormat(QStringLiteral("%d"));
    m_chart->addAxis(xAxis, Qt::AlignBottom);
    m_chart->addAxis(yAxis, Qt::AlignLeft);
    m_chart->legend()->setVisible(false);
    if (m_chartKind == QLatin1String("lineseries")) {
        auto* line = new QLineSeries;
        line->setName(m_countLabel);
        for (int i = 0; i < values.size(); ++i)
            line->append(double(i), double(values.at(i)));
        line->setPointsVisible(true);
        line->setPointLabelsVisible(true);
        line->setPointLabelsFormat(QStringLiteral("@yPoint"));
        line->setPointLabelsClipping(false);
        m_series = line;
        m_chart->addSeries(line);
        // value() returns "" for an empty label list instead of reading out of range.
        xAxis->setRange(labels.value(0), labels.value(labels.size() - 1));
    } else {
        auto* set = new QBarSet(m_countLabel);
        set->setLabelColor(Qt::black); // the default label colour is white, invisible above the bars
        for (qint64 value : values)
            set->append(double(value));
        auto* bars = new QBarSeries;
        bars->append(set);
        bars->setLabelsVisible(true);
        bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        bars->setLabelsFormat(QStringLiteral("@value"));
        m_series = bars;
        m_chart->addSeries(bars);
    }
    // Both axis branches reach this point; the pie branch returned earlier because it uses no
    // axes.
    m_series->attachAxis(xAxis);
    m_series->attachAxis(yAxis);
}

void TFrmRptModal_Tu_ZC::setUpTable() {
    m_grid->clearColumns();
    // Columns are rebuilt on each query because the dimension column's name changes.
    const int labelColumn = m_grid->addColumn(m_dimensionLabel, m_dimensionLabel, 100);
    const int countColumn = m_grid->addColumn(m_countLabel, m_countLabel, 100);
    m_grid->setColumnFooter(labelColumn, FooterKind::Text, QStringLiteral("合计"));
    // The count column's footer shows its sum, with a fixed text under the label column.
    m_grid->setColumnFooter(countColumn, FooterKind::Sum, m_countLabel);
}

void TFrmRptModal_Tu_ZC::BtnPrintClick() {
    // The chart is printed on a page of its own before the table.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    // The chart scene is scaled from the view's rect into the page's printable area; ending the
    // painter finishes the chart page before PrintGrid runs.
    m_chart->scene()->render(&painter, printer.pageLayout().paintRectPixels(printer.resolution()),
                             m_chartView->rect());
    painter.end();
    PrintGrid(windowTitle(), *m_grid);
}

void TFrmRptModal_Tu_ZC::BtnExportClick() {
    ExportGrid(this, *m_grid, ExportMessageStyle::ListWindow);
}

bool TFrmRptModal_Tu_ZC::saveChart(const QString& path) {
    const QSize size = m_chartView->size();
    // Only the part of the scene visible in the viewport is saved.
    const QRectF source = m_chartView->mapToScene(m_chartView->viewport()->rect()).boundingRect();
    // Only the suffix chooses PDF; any other path is saved as an image whose format QImage::save
    // takes from the suffix, and its result is returned.
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        QPdfWriter writer(path);
        writer.setResolution(300);
        // The page is as many points wide and high as the view is in pixels, with no margins, so
        // the chart fills it.
        writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        // A PDF path that cannot be written leaves the painter inactive, and false is returned.
        if (!painter.isActive())
            return false;
        m_chartView->scene()->render(&painter, QRectF(0, 0, writer.width(), writer.height()), source);
        return true;
    }
    // At print resolution: three image pixels per screen pixel.
    QImage image(size * 3, QImage::Format_ARGB32);
    // Filled first because a new ARGB32 image starts with undefined pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    m_chartView->scene()->render(&painter, QRectF(QPointF(), QSizeF(image.size())), source);
    painter.end();
    return image.save(path);
}

} // namespace nv
