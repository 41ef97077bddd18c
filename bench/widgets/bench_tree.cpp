// Building the category tree from a large local category table (three levels, like pub_ItemType)
// and carrying one post into it. Prints figures; never passes or fails on time.
//
//   bench_tree [categories]      (default 100000)

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "widgets/stDBTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace nv;

namespace {

// Callers pass size only for text fields; numeric fields keep 0.
FieldDef def(const QString& name, FieldType type, int size = 0) {
    FieldDef field;
    field.name = name;
    field.type = type;
    field.size = size;
    return field;
}

// Codes 1..n: the first 50 are top categories, the next 40 per top category their children, the
// rest spread over those second-level categories.
int parentOf(int code, int topCount, int secondCount) {
    // Example with topCount 50 and secondCount 2000: code 30 gives 0 (top level); code 51 gives 1
    // and code 100 gives 50, round-robin over the top codes; code 2051 gives 51, so third-level
    // rows cycle over the codes 51 to 2050.
    if (code <= topCount)
        return 0;
    if (code <= topCount + secondCount)
        return 1 + (code - topCount - 1) % topCount;
    return topCount + 1 + (code - topCount - secondCount - 1) % secondCount;
}

void fill(ClientDataSet& dataSet, int count) {
    dataSet.addFieldDef(def(QStringLiteral("ItemType"), FieldType::Integer));
    dataSet.addFieldDef(def(QStringLiteral("TypeName"), FieldType::Text, 50));
    dataSet.addFieldDef(def(QStringLiteral("ParentCode"), FieldType::Integer));
    dataSet.createDataSet();
    // When a code exceeds topCount, count is larger than topCount, so secondCount is at least 1
    // and the modulo in parentOf never divides by zero. A count of 10 gives only top categories.
    const int topCount = std::min(count, 50);
    const int secondCount = std::min(count - topCount, topCount * 40);
    Field& code = dataSet.fieldByName(QStringLiteral("ItemType"));
    Field& name = dataSet.fieldByName(QStringLiteral("TypeName"));
    Field& parent = dataSet.fieldByName(QStringLiteral("ParentCode"));
    // disableControls and enableControls are paired around the whole bulk load.
    dataSet.disableControls();
    for (int i = 1; i <= count; ++i) {
        dataSet.append();
        code.setValue(i);
        name.setValue(QStringLiteral("类别%1").arg(i));
        const int up = parentOf(i, topCount, secondCount);
        // Top categories leave ParentCode unset instead of storing 0.
        if (up > 0)
            parent.setValue(up);
        dataSet.post();
    }
    dataSet.mergeChangeLog();
    // The data set is left on its first record with controls enabled again before any tree is
    // attached.
    dataSet.first();
    dataSet.enableControls();
}

TDataInfo categoryInfo() {
    TDataInfo info;
    info.KeyField = QStringLiteral("ItemType");
    info.UpKeyField = QStringLiteral("ParentCode");
    info.DisplayFields = QStringLiteral("TypeName");
    info.setSortField(QStringLiteral("TypeName"));
    return info;
}

// Counts the item together with all of its descendants, recursively.
int countNodes(const QTreeWidgetItem* item) {
    int n = 1;
    for (int i = 0; i < item->childCount(); ++i)
        n += countNodes(item->child(i));
    return n;
}

// The vector is taken by value, so sorting does not disturb the caller. For three values it
// returns the middle one; for an even count it returns the upper of the two middle values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Runs without a display unless the caller has chosen a platform explicitly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument makes atoi return 0, which is raised to 1.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    ClientDataSet dataSet(QStringLiteral("cdsTree"));
    QElapsedTimer timer;
    timer.start();
    fill(dataSet, count);
    std::printf("categories: %d (filled locally in %.0f ms)\n", count, double(timer.nsecsElapsed()) / 1e6);
    DataSource source;
    source.setDataSet(&dataSet);

    std::vector<double> builds;
    int nodes = 0;
    // Each run builds a fresh tree: attaching the source is timed as the build, and detaching it
    // is timed as the clear.
    for (int run = 0; run < 3; ++run) {
        TstDBTree tree;
        tree.setTreeDataInfo(categoryInfo());
        tree.setTreeOptions(TTreeOption::toRootNode);
        timer.restart();
        tree.setDataSource(&source);
        builds.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The root node exists because of toRootNode, so 1 is subtracted to count only record
        // nodes; the figure printed is from the last run.
        nodes = tree.RootNode() ? countNodes(tree.RootNode()) - 1 : 0;
        timer.restart();
        tree.setDataSource(nullptr);
        std::printf("  run %d: build %.1f ms, clear %.1f ms\n", run + 1, builds.back(),
                    double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("build (median of 3): %.1f ms, %d record nodes under the root\n", median(builds), nodes);

    // One insert carried into the built tree through the hooks, as the maintenance window does.
    TstDBTree tree;
    tree.setTreeDataInfo(categoryInfo());
    tree.setTreeOptions(TTreeOption::toRootNode);
    tree.setDataSource(&source);
    double afterPost = 0;
    // The hooks capture the tree by reference, so they call into the tree built just above.
    dataSet.events().beforePost = [&tree](ClientDataSet&) { tree.DataBeforePost(); };
    // Only DataAfterPost is timed; each post overwrites afterPost, and the value is read right
    // after that post.
    dataSet.events().afterPost = [&tree, &afterPost](ClientDataSet&) {
        QElapsedTimer hook;
        hook.start();
        tree.DataAfterPost();
        afterPost = double(hook.nsecsElapsed()) / 1e6;
    };
    std::vector<double> posts;
    // The new codes count+1 to count+3 are unused. The parent is min(count, 51): with the default
    // count, code 51 is the first second-level category, and with fewer rows the parent is the
    // last existing code.
    for (int i = 1; i <= 3; ++i) {
        dataSet.append();
        dataSet.fieldByName(QStringLiteral("ItemType")).setValue(count + i);
        dataSet.fieldByName(QStringLiteral("TypeName")).setValue(QStringLiteral("新类别%1").arg(i));
        dataSet.fieldByName(QStringLiteral("ParentCode")).setValue(std::min(count, 51));
        dataSet.post();
        posts.push_back(afterPost);
    }
    std::printf("DataAfterPost of one insert (median of 3): %.2f ms\n", median(posts));
    return 0;
}
