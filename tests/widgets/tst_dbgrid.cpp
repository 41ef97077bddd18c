// The data grid over a locally filled dataset: it shows the dataset's visible rows and fields, keeps
// its current row and the dataset's in step both ways, shows the row being edited, reports title
// clicks and shows sort marks, keeps footer sums up to date, and applies the display rule.

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "widgets/DBGridEh.h"
#include "widgets/DataSetModel.h"
#include "widgets/MessageBox.h"

#include <QHeaderView>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;

// Lets SortMark values travel inside a QVariant, which is how the sort marks are read back through
// the model's header data below.
Q_DECLARE_METATYPE(nv::SortMark)

namespace {

// Builds a field definition. A size of 0 and an empty label are left for the dataset to treat as
// it does by default; visibility and display format are set by the caller afterwards.
FieldDef def(const QString& name, FieldType type, int size = 0, const QString& label = QString()) {
    FieldDef field;
    field.name = name;
    field.type = type;
    field.size = size;
    field.displayLabel = label;
    return field;
}

// Loans with amounts: five rows, a hidden key, a money column.
struct Loans {
    // The string passed here is a table name, used as given; the fixture never opens anything
    // remote.
    ClientDataSet dataSet{QStringLiteral("ZC_JieChu")};
    DataSource source;
    DBGridEh grid;

    // The field definitions are added in the same order as the values in each row, because the
    // fill loop below sets values by field position (field(i)), not by name.
    Loans() {
        FieldDef id = def(QStringLiteral("ID"), FieldType::Integer);
        // ID is the only hidden field. The default grid therefore shows five columns, and a grid
        // column index is one less than the field index (column 4 is field 5, ZT).
        id.visible = false;
        dataSet.addFieldDef(id);
        dataSet.addFieldDef(def(QStringLiteral("bh"), FieldType::Text, 10, QStringLiteral("资产编号")));
        dataSet.addFieldDef(def(QStringLiteral("mc"), FieldType::Text, 20, QStringLiteral("资产名称")));
        FieldDef je = def(QStringLiteral("JE"), FieldType::Float, 0, QStringLiteral("金额"));
        // With this format 1000.5 shows as "1,000.50" and the JE sum 4234.75 shows as "4,234.75".
        je.displayFormat = QStringLiteral("#,0.00");
        dataSet.addFieldDef(je);
        dataSet.addFieldDef(def(QStringLiteral("jysl"), FieldType::Integer, 0, QStringLiteral("借用数量")));
        dataSet.addFieldDef(def(QStringLiteral("ZT"), FieldType::Boolean, 0, QStringLiteral("非使用中")));
        // The dataset must be created before append() can add records to it.
        dataSet.createDataSet();
        const QList<QVariantList> rows{{1, "A001", "合同", 1000.5, 1, false},
                                       {2, "A002", "发票", 2000.0, 0, true},
                                       {3, "A003", "账簿", 0.25, 3, false},
                                       {4, "A004", "照片", 0.0, 0, false},
                                       {5, "A005", "图纸", 1234.0, 2, false}};
        // Each append/post pair adds one record, so the dataset ends up holding five records.
        for (const QVariantList& row : rows) {
            dataSet.append();
            for (int i = 0; i < row.size(); ++i)
                dataSet.field(i).setValue(row[i]);
            dataSet.post();
        }
        // After the appends the cursor sits on the last record. Moving it back to record 1 means
        // every test starts with grid row 0 current.
        dataSet.first();
        // The source is attached to the dataset before the grid is attached to the source, so the
        // grid already sees an open dataset with five rows when it connects.
        source.setDataSet(&dataSet);
        grid.resize(500, 300);
        grid.setDataSource(&source);
    }

    // The inner Qt table view. Tests use it to reach the model, header, selection and viewport
    // directly.
    QTableView* view() const { return grid.view(); }
    // Returns -1 if the view has no current index.
    int currentRow() const { return view()->currentIndex().row(); }
};

} // namespace

class TestDBGrid : public QObject {
    Q_OBJECT

private slots:
    // Default columns come from the visible fields, taking each field's display label as the title
    // and its display format as the cell text.
    void defaultColumnsShowVisibleFields() {
        Loans loans;
        QCOMPARE(loans.grid.rowCount(), 5);
        QCOMPARE(loans.grid.columnCount(), 5); // ID is hidden
        QCOMPARE(loans.grid.columnTitle(0), QStringLiteral("资产编号"));
        QCOMPARE(loans.grid.columnTitle(2), QStringLiteral("金额"));
        QCOMPARE(loans.grid.cellText(1, 1), QStringLiteral("发票"));
        QCOMPARE(loans.grid.cellText(0, 2), QStringLiteral("1,000.50"));
        // The ZT cell is compared with the dataset's own display text for field 5, so no
        // particular boolean wording is assumed.
        QCOMPARE(loans.grid.cellText(1, 4), loans.dataSet.displayTextAt(1, 5));
        QAbstractItemModel* model = loans.view()->model();
        // Row 1 (A002) has ZT true, so its check state is Checked. Row 0 has ZT false, so it is
        // Unchecked.
        QCOMPARE(model->data(model->index(1, 4), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model->data(model->index(0, 4), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Float columns align right and text columns align left. Only the horizontal flag is
        // tested, so any vertical flag may also be present.
        QVERIFY(model->data(model->index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
        QVERIFY(model->data(model->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignLeft);

        // Closing the dataset empties the grid; opening it again brings the rows back.
        loans.dataSet.close();
        QCOMPARE(loans.grid.rowCount(), 0);
        // createDataSet makes an empty dataset from the kept field definitions. The row count
        // stays 0 while the five columns come back.
        loans.dataSet.createDataSet();
        QCOMPARE(loans.grid.rowCount(), 0);
        QCOMPARE(loans.grid.columnCount(), 5);
    }

    // Once own columns are added, the grid shows only those columns and no longer the default
    // ones.
    void ownColumns() {
        Loans loans;
        const int bh = loans.grid.addColumn(QStringLiteral("bh"), QStringLiteral("档案编号"), 80);
        // A column with an empty field name has a title but no data, so its cells read as empty
        // text.
        const int spare = loans.grid.addColumn(QString(), QStringLiteral("规格型号"));
        // The field is given as "MC" but still binds to field mc, and columnOfField("mc") finds
        // it. Without a title of its own, the column takes the field's label.
        const int mc = loans.grid.addColumn(QStringLiteral("MC"));
        QCOMPARE(loans.grid.columnCount(), 3);
        QCOMPARE(loans.grid.columnTitle(bh), QStringLiteral("档案编号"));
        QCOMPARE(loans.grid.columnTitle(mc), QStringLiteral("资产名称"));
        QCOMPARE(loans.grid.cellText(2, spare), QString());
        QCOMPARE(loans.grid.cellText(2, mc), QStringLiteral("账簿"));
        QCOMPARE(loans.grid.columnOfField(QStringLiteral("mc")), mc);
        QCOMPARE(loans.view()->columnWidth(bh), 80);

        loans.grid.setColumnVisible(spare, false);
        QVERIFY(loans.view()->isColumnHidden(spare));
        // visibleColumns leaves out hidden columns and lists the rest in display order, as the
        // header move just below shows.
        QCOMPARE(loans.grid.visibleColumns(), (QList<int>{bh, mc}));
        loans.view()->horizontalHeader()->moveSection(loans.view()->horizontalHeader()->visualIndex(mc), 0);
        QCOMPARE(loans.grid.visibleColumns(), (QList<int>{mc, bh}));

        // Clearing the own columns brings back the five default columns.
        loans.grid.clearColumns();
        QCOMPARE(loans.grid.columnCount(), 5);
    }

    // layoutRememberedPerWindow runs once for each row. The same grid is opened in a second window
    // named as in the row, and the layout saved by the window "frmLoans" must come back only when
    // that second window has the same name.
    void layoutRememberedPerWindow_data() {
        // clang-format off
        QTest::addColumn<QString>("secondWindow");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("same window") << "frmLoans" << true;
        QTest::newRow("another window") << "frmReturns" << false;
        QTest::newRow("window without a name") << "" << false;
        // clang-format on
    }
    // The layout file setting is static, so it applies to every grid. It points into a temporary
    // folder that is removed when the test ends, and it is reset at the end of the test.
    void layoutRememberedPerWindow() {
        QFETCH(QString, secondWindow);
        QFETCH(bool, remembered);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        DBGridEh::setLayoutFile(folder.filePath(QStringLiteral("GridLayout.ini")));
        Loans loans;
        // The grid's columns in a named window: bh 80, mc 150, JE 90.
        const auto open = [&loans](QWidget& window, const QString& name) {
            window.setObjectName(name);
            auto* grid = new DBGridEh(&window);
            grid->setObjectName(QStringLiteral("DBGridEh1"));
            grid->resize(600, 300);
            grid->setDataSource(&loans.source);
            grid->addColumn(QStringLiteral("bh"), QString(), 80);
            grid->addColumn(QStringLiteral("mc"), QString(), 150);
            grid->addColumn(QStringLiteral("JE"), QString(), 90);
            window.show();
            return grid;
        };
        {
            QWidget window;
            DBGridEh* grid = open(window, QStringLiteral("frmLoans"));
            QHeaderView* header = grid->view()->horizontalHeader();
            // The grid's own columnWidth then reports the width the user set (222), not the design
            // width (150).
            header->resizeSection(1, 222);                  // the user widens 资产名称
            header->moveSection(header->visualIndex(2), 0); // and drags 金额 to the front
            QCOMPARE(grid->columnWidth(1), 222);
        } // closing the window writes what is pending
        QWidget window;
        DBGridEh* grid = open(window, secondWindow);
        QHeaderView* header = grid->view()->horizontalHeader();
        // When the layout is remembered, column 1 comes back at 222 and column 2 (JE) sits at
        // visual position 0, giving display order 2, 0, 1. Otherwise the design widths and order
        // apply.
        QCOMPARE(grid->view()->columnWidth(1), remembered ? 222 : 150);
        QCOMPARE(grid->columnWidth(1), remembered ? 222 : 150);
        QCOMPARE(header->logicalIndex(0), remembered ? 2 : 0);
        QCOMPARE(grid->visibleColumns(), remembered ? (QList<int>{2, 0, 1}) : (QList<int>{0, 1, 2}));
        // Clearing the file stops later tests from reading or writing a layout.
        DBGridEh::setLayoutFile(QString());
    }

    void layoutFollowsFieldsNotPlaces() {
        // A saved layout names columns by field: a window whose columns come in another order or with a
        // column more still gets each width and the saved order, the new column after the known ones.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        DBGridEh::setLayoutFile(folder.filePath(QStringLiteral("GridLayout.ini")));
        // The QSettings object is a temporary, so it is destroyed at the end of this statement and
        // its contents reach the file before the grid is created. Entries take the form
        // FIELD|width and are listed in saved order.
        QSettings(DBGridEh::layoutFile(), QSettings::IniFormat)
            .setValue(
                QStringLiteral("frmLoans/Grid/Columns"),
                QStringList{QStringLiteral("MC|200"), QStringLiteral("BH|70"), QStringLiteral("GONE|50")});
        Loans loans;
        QWidget window;
        window.setObjectName(QStringLiteral("frmLoans"));
        auto* grid = new DBGridEh(&window);
        grid->setDataSource(&loans.source);
        // The columns are added in an order (JE, bh, mc) unlike the saved one. JE is not in the
        // saved list, and GONE matches no column.
        const int je = grid->addColumn(QStringLiteral("JE"), QString(), 90);
        const int bh = grid->addColumn(QStringLiteral("bh"), QString(), 80);
        const int mc = grid->addColumn(QStringLiteral("mc"), QString(), 150);
        window.show();
        // The saved fields come first in saved order (mc, bh), with JE after them. mc and bh take
        // the saved widths 200 and 70, while JE keeps its design width 90.
        QCOMPARE(grid->visibleColumns(), (QList<int>{mc, bh, je}));
        QCOMPARE(grid->columnWidth(mc), 200);
        QCOMPARE(grid->columnWidth(bh), 70);
        QCOMPARE(grid->columnWidth(je), 90);
        DBGridEh::setLayoutFile(QString());
    }

    // Auto-fit stretches only the visible columns to the viewport width and keeps their 100:300
    // design ratio. The hidden JE column does not count toward the fit.
    void autoFitFillsTheWidth() {
        Loans loans;
        loans.grid.addColumn(QStringLiteral("bh"), QString(), 100);
        loans.grid.addColumn(QStringLiteral("mc"), QString(), 300);
        const int hidden = loans.grid.addColumn(QStringLiteral("JE"), QString(), 200);
        loans.grid.setColumnVisible(hidden, false);
        loans.grid.setAutoFitColumns(true);
        loans.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&loans.grid));
        const int available = loans.view()->viewport()->width();
        QCOMPARE(loans.view()->columnWidth(0) + loans.view()->columnWidth(1), available);
        // A tolerance of 3 pixels allows for rounding when the remaining width is split in a 1:3
        // ratio.
        QVERIFY(qAbs(loans.view()->columnWidth(1) - 3 * loans.view()->columnWidth(0)) <= 3);
        // Fitting changes only the view's widths. The grid keeps the design width, so later fits
        // start again from 100 and 300.
        QCOMPARE(loans.grid.columnWidth(0), 100); // the design width stays

        loans.grid.resize(loans.grid.width() + 120, loans.grid.height());
        // The grid re-fits on resize, possibly after the event loop runs, so the check polls until
        // the sum again equals the new viewport width.
        QTRY_COMPARE(loans.view()->columnWidth(0) + loans.view()->columnWidth(1),
                     loans.view()->viewport()->width());
    }

    // A narrow screen: the wide columns of long texts give way, numbers and dates keep their width.
    void fittedWidths_data() {
        // Each row gives design widths, the width available, and the widths fittedColumnWidths
        // should return, with each column allowed to be off by 1.
        QTest::addColumn<QList<int>>("design");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<int>>("expected");
        // When there is more room than the design needs, every column grows by the same factor.
        // Here 400 becomes 800, so each width doubles.
        QTest::newRow("wider: in proportion") << QList<int>{100, 300} << 800 << QList<int>{200, 600};
        QTest::newRow("as designed") << QList<int>{100, 300} << 400 << QList<int>{100, 300};
        // The register at 1024 pixels: only name, place and remark shrink.
        QTest::newRow("register narrower") << QList<int>{110, 110, 384, 99, 72, 173, 198} << 830
                                           << QList<int>{110, 110, 173, 99, 72, 131, 136};
        // Even after 384 drops to 120, the total of 329 exceeds 200. The widths are not squeezed
        // further; the view scrolls instead.
        QTest::newRow("too narrow: kept widths and a scroll bar")
            << QList<int>{110, 384, 99} << 200 << QList<int>{110, 120, 99};
    }

    void fittedWidths() {
        QFETCH(QList<int>, design);
        QFETCH(int, available);
        QFETCH(QList<int>, expected);
        const QList<int> widths = fittedColumnWidths(design, available);
        QCOMPARE(widths.size(), expected.size());
        for (int i = 0; i < widths.size(); ++i)
            QVERIFY2(qAbs(widths[i] - expected[i]) <= 1,
                     qPrintable(QStringLiteral("column %1: %2").arg(i).arg(widths[i])));
    }

    // The dataset's recNo counts from 1, so record n is grid row n-1.
    void gridFollowsDataSet() {
        Loans loans;
        QCOMPARE(loans.currentRow(), 0);
        loans.dataSet.setRecNo(4);
        QCOMPARE(loans.currentRow(), 3);
        loans.dataSet.last();
        QCOMPARE(loans.currentRow(), 4);
        loans.dataSet.prior();
        QCOMPARE(loans.currentRow(), 3);
    }

    // Clicking grid row 2 moves the dataset to record 3 (A003), and Down moves it to record 4.
    void dataSetFollowsGrid() {
        Loans loans;
        loans.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&loans.grid));
        QTableView* view = loans.view();
        const QRect cell = view->visualRect(view->model()->index(2, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(loans.dataSet.recNo(), 3);
        QCOMPARE(loans.dataSet.fieldByName(QStringLiteral("bh")).asString(), QStringLiteral("A003"));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(loans.dataSet.recNo(), 4);

        // Leaving an edited record posts it on the way.
        loans.dataSet.edit();
        loans.dataSet.fieldByName(QStringLiteral("mc")).setValue(QStringLiteral("照片册"));
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(loans.dataSet.recNo(), 3);
        // Moving the cursor to another record posts the edit first, so the dataset is back in
        // Browse state and row 3 shows the posted value.
        QCOMPARE(loans.dataSet.state(), DataSetState::Browse);
        QCOMPARE(loans.grid.cellText(3, 1), QStringLiteral("照片册"));
    }

    // The grid shows field values that are being edited before they are posted, and cancel brings
    // back the stored values.
    void rowBeingEditedShowsItsValues() {
        Loans loans;
        loans.dataSet.setRecNo(2);
        loans.dataSet.edit();
        loans.dataSet.fieldByName(QStringLiteral("mc")).setValue(QStringLiteral("新发票"));
        QCOMPARE(loans.grid.cellText(1, 1), QStringLiteral("新发票"));
        loans.dataSet.cancel();
        QCOMPARE(loans.grid.cellText(1, 1), QStringLiteral("发票"));

        // An appended record is a row of its own while it is being inserted.
        loans.dataSet.append();
        // The record being inserted counts as an extra row, so the grid shows 6 rows, and it is
        // the current row.
        QCOMPARE(loans.grid.rowCount(), 6);
        QCOMPARE(loans.currentRow(), loans.dataSet.recNo() - 1);
        loans.dataSet.fieldByName(QStringLiteral("bh")).setValue(QStringLiteral("A006"));
        QCOMPARE(loans.grid.cellText(loans.currentRow(), 0), QStringLiteral("A006"));
        loans.dataSet.cancel();
        QCOMPARE(loans.grid.rowCount(), 5);
    }

    // With row select on, moving the dataset to record 3 selects every column of grid row 2 and
    // nothing else.
    void rowSelectSelectsWholeRow() {
        Loans loans;
        loans.grid.setRowSelect(true);
        loans.dataSet.setRecNo(3);
        const QModelIndexList selected = loans.view()->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), loans.grid.columnCount());
        for (const QModelIndex& index : selected)
            QCOMPARE(index.row(), 2);
    }

    void titleClicksAndSortMarks() {
        Loans loans;
        loans.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&loans.grid));
        QSignalSpy clicks(&loans.grid, &DBGridEh::titleClicked);
        QHeaderView* header = loans.view()->horizontalHeader();
        // The click point is the centre of section 1, measured in the header viewport's
        // coordinates.
        const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QCOMPARE(clicks.count(), 1);
        // The signal's first argument is the column index that was clicked.
        QCOMPARE(clicks.at(0).at(0).toInt(), 1);

        // Marks on several columns at once (a sort over several fields).
        loans.grid.setSortMark(1, SortMark::Ascending);
        loans.grid.setSortMark(2, SortMark::Descending);
        QAbstractItemModel* model = loans.view()->model();
        QCOMPARE(SortMark(model->headerData(1, Qt::Horizontal, DataSetModel::SortMarkRole).toInt()),
                 SortMark::Ascending);
        QCOMPARE(SortMark(model->headerData(2, Qt::Horizontal, DataSetModel::SortMarkRole).toInt()),
                 SortMark::Descending);
        QCOMPARE(loans.grid.sortMark(0), SortMark::None);
        loans.grid.clearSortMarks();
        QCOMPARE(loans.grid.sortMark(1), SortMark::None);
        QCOMPARE(loans.grid.sortMark(2), SortMark::None);

        // Re-sorting the dataset re-reads the rows; the current record stays current.
        loans.dataSet.setRecNo(2); // A002
        // Once the index is active, row 0 holds A005, so the rows are re-read in descending bh
        // order, and record A002 is still the current record.
        loans.dataSet.addIndexDef(QStringLiteral("ibh"), QStringLiteral("bh"), QStringLiteral("bh"));
        loans.dataSet.setIndexName(QStringLiteral("ibh"));
        QCOMPARE(loans.grid.cellText(0, 0), QStringLiteral("A005"));
        QCOMPARE(loans.grid.cellText(loans.currentRow(), 0), QStringLiteral("A002"));
    }

    void titleAlignment() {
        Loans loans;
        // The alignment set here applies to every header section, as the loop checks for each
        // column.
        loans.grid.setTitleAlignment(Qt::AlignCenter);
        for (int column = 0; column < loans.grid.columnCount(); ++column)
            QCOMPARE(loans.view()
                         ->model()
                         ->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)
                         .value<Qt::Alignment>(),
                     Qt::Alignment(Qt::AlignCenter));
    }

    // Footer sums are recalculated whenever records are added, deleted or edited, and they use the
    // field's display format. Without a field name the sum uses the column's own field, JE. The
    // jysl sum starts at 1+0+3+0+2 = 6.
    void footerSumsFollowRows() {
        Loans loans;
        loans.grid.setFooterVisible(true);
        loans.grid.setColumnFooter(0, FooterKind::Text, QStringLiteral("合计"));
        loans.grid.setColumnFooter(2, FooterKind::Sum);
        loans.grid.setColumnFooter(3, FooterKind::Sum, QStringLiteral("jysl"));
        QCOMPARE(loans.grid.footerText(0), QStringLiteral("合计"));
        // A column with no footer kind set shows empty footer text.
        QCOMPARE(loans.grid.footerText(1), QString());
        QCOMPARE(loans.grid.footerText(2), QStringLiteral("4,234.75"));
        QCOMPARE(loans.grid.footerText(3), QStringLiteral("6"));

        loans.dataSet.append();
        loans.dataSet.fieldByName(QStringLiteral("JE")).setValue(100.0);
        loans.dataSet.fieldByName(QStringLiteral("jysl")).setValue(4);
        loans.dataSet.post();
        // The posted record adds 100 to JE (4234.75 becomes 4334.75) and 4 to jysl (6 becomes 10).
        QCOMPARE(loans.grid.footerText(2), QStringLiteral("4,334.75"));
        QCOMPARE(loans.grid.footerText(3), QStringLiteral("10"));

        loans.dataSet.first();
        // Deleting record A001 removes 1000.5, giving 3334.25. The current record then becomes
        // A002.
        loans.dataSet.deleteRecord();
        QCOMPARE(loans.grid.footerText(2), QStringLiteral("3,334.25"));

        loans.dataSet.edit();
        loans.dataSet.fieldByName(QStringLiteral("JE")).setValue(0.0);
        // The sum follows the unposted edit: A002's 2000 becomes 0, so 3334.25 drops to 1334.25.
        // Cancel brings 2000 back.
        QCOMPARE(loans.grid.footerText(2), QStringLiteral("1,334.25"));
        loans.dataSet.cancel();
        QCOMPARE(loans.grid.footerText(2), QStringLiteral("3,334.25"));
    }

    // The style callback is run for each cell with its displayed text. Only the style fields it
    // sets show up in the model's roles.
    void displayRuleColoursCells() {
        Loans loans;
        loans.grid.addColumn(QStringLiteral("bh"));
        loans.grid.addColumn(QStringLiteral("jysl"));
        // Zero counts look empty: text drawn in the background colour.
        loans.grid.setCellStyle([](const GridCell& cell, GridCellStyle& style) {
            if (cell.text == QStringLiteral("0")) {
                style.foreground = Qt::white;
                style.background = Qt::white;
            }
        });
        QAbstractItemModel* model = loans.view()->model();
        // In row 1 the jysl column (grid column 1) is 0, so its text is white. Row 0 has 1, and
        // the bh cell "A002" is not "0", so neither gets a colour. An invalid variant leaves the
        // view's default colours in place.
        QCOMPARE(model->data(model->index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
        QVERIFY(!model->data(model->index(0, 1), Qt::ForegroundRole).isValid());
        QVERIFY(!model->data(model->index(1, 0), Qt::BackgroundRole).isValid());
    }

    // A double click both emits dblClicked once and, like a single click, moves the dataset to
    // that row's record (row 1 is record 2).
    void doubleClickSignals() {
        Loans loans;
        loans.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&loans.grid));
        QSignalSpy clicks(&loans.grid, &DBGridEh::dblClicked);
        QTableView* view = loans.view();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                           view->visualRect(view->model()->index(1, 0)).center());
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(loans.dataSet.recNo(), 2);
    }

    void editableGridWritesField() {
        Loans loans;
        // Through the model, a successful setData moves the dataset to that row's record, puts it
        // into edit mode and sets the field. The edit stays unposted.
        loans.grid.setReadOnly(false);
        QAbstractItemModel* model = loans.view()->model();
        QVERIFY(model->setData(model->index(2, 1), QStringLiteral("账本")));
        QCOMPARE(loans.dataSet.recNo(), 3);
        QCOMPARE(loans.dataSet.state(), DataSetState::Edit);
        QCOMPARE(loans.dataSet.fieldByName(QStringLiteral("mc")).asString(), QStringLiteral("账本"));

        QList<MessageRequest> shown;
        // The hook catches message boxes instead of showing them, answers Ok, and removes itself
        // when it goes out of scope.
        ScopedMessageHook hook([&](const MessageRequest& request) {
            shown.append(request);
            return MessageResult::Ok;
        });
        // Text that does not convert to an integer is rejected. One message is shown, setData
        // returns false, and jysl on record 3 keeps its value of 3.
        QVERIFY(!model->setData(model->index(2, 3), QStringLiteral("三")));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(loans.dataSet.fieldByName(QStringLiteral("jysl")).asInteger(), 3);

        // Making a column read-only removes the editable flag from its cells. Making the whole
        // grid read-only does the same for every column.
        loans.grid.setColumnReadOnly(1, true);
        QVERIFY(!(model->flags(model->index(2, 1)) & Qt::ItemIsEditable));
        loans.grid.setReadOnly(true);
        QVERIFY(!(model->flags(model->index(2, 3)) & Qt::ItemIsEditable));
    }
};

// Creates the application that the shown windows and input events need, then runs each private
// slot as a test.
QTEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
