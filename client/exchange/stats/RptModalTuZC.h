#pragma once

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

#include <QDialog>
#include <QRect>

class QAbstractSeries;
class QButtonGroup;
class QPushButton;
class QTabWidget;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QAbstractSeries;
QT_END_NAMESPACE

namespace wire {
class RemoteConnection;
}

namespace nv {

class DBGridEh;

/// The statistics window: the rows of zc_Item counted by one attribute, as a bar, pie or line chart and
/// as a table with the total, both printable.
class TFrmRptModal_Tu_ZC : public QDialog {
    Q_OBJECT

public:
    /// `workArea` is the main window's work area (top, height and width place this window).
    TFrmRptModal_Tu_ZC(wire::RemoteConnection& connection, const QRect& workArea, QWidget* parent = nullptr);
    ~TFrmRptModal_Tu_ZC() override;

    /// Caption countLabel + "分析"; stores the three values.
    void SetValues(const QString& chartKind, const QString& dimensionLabel, const QString& countLabel);

    /// Runs the query and rebuilds chart and table.
    void BtnQueryClick();
    void BtnPrintClick();
    void BtnExportClick();
    /// Writes the chart as PNG or PDF (by the suffix) at print resolution; false when writing failed.
    bool saveChart(const QString& path);

    void chooseChartKind(int index);
    void chooseDimension(int index);

    QString chartKind() const { return m_chartKind; }
    QString dimensionLabel() const { return m_dimensionLabel; }
    QString queryText() const { return m_queryText; }
    int queryCount() const { return m_queryCount; }
    QChart* chart() const { return m_chart; }
    QAbstractSeries* series() const { return m_series; }
    DBGridEh* grid() const { return m_grid; }
    ClientDataSet& dataSet() { return m_query; }
    QTabWidget* tabs() const { return m_tabs; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildChart();
    void setUpTable();
    void paintChartAndTable(class QPainter& painter, const QRect& area);

    ClientDataSet m_query{QStringLiteral("cdsQryPub")};
    DataSource m_source;
    QString m_chartKind = QStringLiteral("barseries");
    QString m_dimensionLabel = QStringLiteral("使用部门");
    QString m_countLabel = QStringLiteral("人数");
    QString m_queryText;
    int m_queryCount = 0;
    bool m_shownOnce = false;
    QRect m_workArea;

    QButtonGroup* m_kindGroup;
    QButtonGroup* m_dimensionGroup;
    QTabWidget* m_tabs;
    QChartView* m_chartView;
    QChart* m_chart;
    QAbstractSeries* m_series = nullptr;
    DBGridEh* m_grid;
};

} // namespace nv
