#include "FetchToEnd.h"

#include "dataset/ClientDataSet.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTableView>
#include <limits>

namespace nv {

namespace {

int progressDelayMs = 1000;

/// Rows asked for in one round trip: large enough that a register of 200,000 rows takes a hundred
/// round trips, small enough that Cancel answers within a fraction of a second.
constexpr int kRowsPerRoundTrip = 2000;

/// Suspends the observers of a dataset while it lives; they read everything again when it ends.
class ControlsOff {
public:
    explicit ControlsOff(ClientDataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.disableControls(); }
    ~ControlsOff() { m_dataSet.enableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    ClientDataSet& m_dataSet;
};

/// Goes to the last row, in the dataset and in the grid's view.
void showLastRow(DBGridEh& grid) {
    QTableView* view = grid.view();
    const int rows = view->model()->rowCount();
    if (rows == 0)
        return;
    const QModelIndex current = view->currentIndex();
    const QModelIndex last = view->model()->index(rows - 1, current.isValid() ? current.column() : 0);
    view->setCurrentIndex(last);
    view->scrollTo(last, QAbstractItemView::PositionAtBottom);
}

/// Watches the grid's view for Ctrl+End and the vertical scroll bar for its way to the bottom.
class FetchToEndFilter : public QObject {
public:
    explicit FetchToEndFilter(DBGridEh& grid) : QObject(&grid), m_grid(grid) {
        grid.view()->installEventFilter(this);
        QScrollBar* bar = grid.view()->verticalScrollBar();
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
            if (action == QAbstractSlider::SliderToMaximum)
                fetchThenShowLast();
            // While the bar is dragged the view fetches a packet whenever it reaches the bottom, and
            // the bottom moves away: remember that the drag got there.
            else if (action == QAbstractSlider::SliderMove && bar->isSliderDown())
                m_draggedToEnd = bar->sliderPosition() >= bar->maximum();
        });
        connect(bar, &QAbstractSlider::sliderPressed, this, [this] { m_draggedToEnd = false; });
        connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar] {
            if (m_draggedToEnd || bar->value() == bar->maximum())
                fetchThenShowLast();
            m_draggedToEnd = false;
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_grid.view() || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_End || !(key->modifiers() & Qt::ControlModifier))
            return false;
        fetchThenShowLast();
        return true;
    }

private:
    void fetchThenShowLast() {
        ClientDataSet* dataSet = m_grid.dataSet();
        if (!dataSet || m_busy)
            return;
        m_busy = true;
        bool all = false;
        try {
            all = dataSet->allFetched() || fetchAllRows(&m_grid, *dataSet);
        } catch (const std::exception& error) {
            // Every error of the client's layers carries its message as UTF-8 text.
            showStandardError(&m_grid, QString::fromUtf8(error.what()));
        }
        m_busy = false;
        if (all)
            showLastRow(m_grid);
    }

    DBGridEh& m_grid;
    bool m_busy = false;
    bool m_draggedToEnd = false;
};

} // namespace

void setFetchProgressDelay(int milliseconds) {
    progressDelayMs = std::max(0, milliseconds);
}

bool fetchAllRows(QWidget* parent, ClientDataSet& dataSet) {
    if (!dataSet.active())
        return false;
    fetchRowsUntil(parent, dataSet, [] { return false; });
    return dataSet.allFetched();
}

bool locateFetching(QWidget* parent, ClientDataSet& dataSet, const QStringList& fieldNames,
                    const QVariantList& values) {
    if (!dataSet.active() || fieldNames.isEmpty() || fieldNames.size() != values.size())
        return false;
    QList<int> fields;
    for (const QString& name : fieldNames)
        fields.append(dataSet.fieldByName(name).index());
    int scanned = 0;
    int found = -1;
    const auto scan = [&] {
        for (; found < 0 && scanned < dataSet.recordCount(); ++scanned) {
            bool same = true;
            for (int i = 0; same && i < fields.size(); ++i)
                same = dataSet.valueAt(scanned, fields.at(i)) == values.at(i);
            if (same)
                found = scanned;
        }
        return found >= 0;
    };
    if (!scan())
        fetchRowsUntil(parent, dataSet, scan);
    if (found < 0)
        return false;
    dataSet.setRecNo(found + 1);
    return true;
}

void fetchRowsUntil(QWidget* parent, ClientDataSet& dataSet, const std::function<bool()>& enough) {
    if (!dataSet.active() || dataSet.allFetched())
        return;
    const int packetRows = dataSet.packetRecords();
    const int packets = packetRows > 0 ? std::max(1, kRowsPerRoundTrip / packetRows) : 1;

    WaitCursor wait;
    QProgressDialog progress(QStringLiteral("正在读取数据…"), QStringLiteral("取消"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("FetchProgress"));
    progress.setWindowTitle(QStringLiteral("读取数据"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Shown by us once the delay has passed: a progress window without a known end never shows itself.
    progress.setMinimumDuration(std::numeric_limits<int>::max());

    QElapsedTimer timer;
    timer.start();
    ControlsOff quiet(dataSet);
    while (!dataSet.allFetched()) {
        dataSet.fetchMore(packets);
        if (enough())
            break;
        if (timer.elapsed() < progressDelayMs)
            continue;
        progress.setLabelText(QStringLiteral("正在读取数据，已读取 %1 行…").arg(dataSet.recordCount()));
        if (!progress.isVisible())
            progress.show();
        // Lets the window paint and its Cancel button be pressed.
        QCoreApplication::processEvents();
        if (progress.wasCanceled())
            break;
    }
}

void installFetchToEnd(DBGridEh& grid) {
    new FetchToEndFilter(grid);
}

} // namespace nv
