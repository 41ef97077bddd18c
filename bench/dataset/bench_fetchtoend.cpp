// Reaching the end of a large register with one Ctrl+End. Generates a register of demo items with a
// fixed seed, serves it from a listener in this process (on its own thread), opens it in the client's
// data module with packets of 50 rows as the main window does, shows it in a grid with the fetch to the
// end installed, and prints the time from one Ctrl+End to the last row being current and shown (every
// remaining row fetched). Runs offscreen unless a platform is set. Figures only: nothing here passes or
// fails.
//
// Usage: bench_fetchtoend [ITEMS]   (or NV_BENCH_ITEMS; default 200,000)
//        NV_BENCH_RUNS (runs, default 3; the median is printed)

#include "BenchOutput.h"
#include "BenchServer.h"
#include "ClientLogin.h"
#include "client/data/Dm.h"
#include "client/ui/FetchToEnd.h"
#include "widgets/DBGridEh.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>
#include <algorithm>

using namespace nv;
using namespace nv::bench;

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2 && qEnvironmentVariableIsEmpty("NV_BENCH_ITEMS"))
        arguments.append(QStringLiteral("200000"));
    const int items = itemCount(arguments);
    const int runs = settingOf("NV_BENCH_RUNS", 3);
    say(QStringLiteral("Norvik fetch-to-end benchmark: %1 items (seed %2), Qt %3, median of %4 runs")
            .arg(items)
            .arg(kDemoSeed)
            .arg(QString::fromLatin1(qVersion()))
            .arg(runs));
    try {
        BenchServer server(items, kDemoSeed);
        say(QStringLiteral("demo generation               %1 s")
                .arg(server.generationMs() / 1000.0, 0, 'f', 1));
        QList<double> times;
        int rowsSeen = 0;
        for (int run = 0; run < runs; ++run) {
            TData data([](ClientDataSet&, const QString&, UpdateKind) { return ReconcileAction::Cancel; });
            test::connectAsSys(data.cn, server.port(), server.account());
            ClientDataSet& register_ = data.ZC_Item;
            register_.setCommandText(QStringLiteral("select * from zc_Item"));
            register_.open();
            DBGridEh grid;
            grid.resize(1000, 600);
            grid.setDataSource(&data.DSItem);
            installFetchToEnd(grid);
            grid.show();
            if (!QTest::qWaitForWindowExposed(&grid))
                say(QStringLiteral("(the grid was not exposed)"));
            QTableView* view = grid.view();
            view->setFocus();

            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            QCoreApplication::processEvents(); // the view scrolls to the last row and paints it
            times.append(double(timer.nsecsElapsed()) / 1e6);
            rowsSeen = view->currentIndex().row() + 1;
            if (!register_.allFetched() || rowsSeen != register_.recordCount())
                say(QStringLiteral("(run %1 stopped at row %2 of %3)").arg(run + 1).arg(rowsSeen).arg(items));
        }
        std::sort(times.begin(), times.end());
        say(QStringLiteral("one Ctrl+End to the last row  %1 s (row %2)")
                .arg(times[times.size() / 2] / 1000.0, 0, 'f', 2)
                .arg(rowsSeen));
    } catch (const std::exception& error) {
        say(QStringLiteral("failed: %1").arg(QString::fromUtf8(error.what())));
        return 1;
    }
    return 0;
}
