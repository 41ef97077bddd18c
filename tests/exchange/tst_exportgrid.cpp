// Exporting a grid: the extension rule, the no-data message without a dialog, the save dialog preset
// with the window caption and the first file type, the chosen type selecting the format, a file
// replaced without a question, the write-error message in each window's form, and every record of
// the dataset written (filtered ones left out) followed by the footer row.

#include "client/exchange/ExportGrid.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "widgets/DBGridEh.h"
#include "widgets/GridFileWriter.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace nv;

// Q_DECLARE_METATYPE lets these enum types be used as QTest data columns, so addColumn and QFETCH
// can carry a message style and an icon per row.
Q_DECLARE_METATYPE(nv::ExportMessageStyle)
Q_DECLARE_METATYPE(nv::MessageIcon)

namespace {

// The window title that Register sets; dialogPresetWithCaption expects the save dialog to offer it
// as the file name.
const QString Caption = QStringLiteral("登记表");

// Fills only the four attributes every field here needs; the other FieldDef members keep their
// defaults, and callers set visible or displayFormat on the result afterwards.
FieldDef def(const QString& name, FieldType type, int size, const QString& label) {
    FieldDef field;
    field.name = name;
    field.type = type;
    field.size = size;
    field.displayLabel = label;
    return field;
}

// A window with a register grid of `rows` records (B0001 …) and a sum footer under the amounts.
struct Register {
    // Declaration order matters: members are built in this order, so window exists before grid
    // takes &window as its parent. They are destroyed in reverse order, so grid goes first and
    // leaves window's children before window deletes what remains.
    QWidget window;
    ClientDataSet dataSet{QStringLiteral("ZC_Item")};
    DataSource source;
    DBGridEh grid{&window};
    // Stays -1 until the constructor looks up the grid column of JE; everyRecordThenFooter reads
    // that column's footer text.
    int amountColumn = -1;

    // Defines the fields, creates the dataset, then appends `rows` records. Row 3, for example,
    // gets ID 3, ItemNO "B0003" and JE 1.5, which displays as "1.50" under the 0.00 format. ID is
    // hidden, and the CSV test expects exactly three titled columns.
    explicit Register(int rows) {
        window.setWindowTitle(Caption);
        FieldDef id = def(QStringLiteral("ID"), FieldType::Integer, 0, QString());
        id.visible = false;
        dataSet.addFieldDef(id);
        dataSet.addFieldDef(def(QStringLiteral("ItemNO"), FieldType::Text, 10, QStringLiteral("档案编号")));
        dataSet.addFieldDef(def(QStringLiteral("ItemName"), FieldType::Text, 30, QStringLiteral("档案名称")));
        FieldDef je = def(QStringLiteral("JE"), FieldType::Float, 0, QStringLiteral("金额"));
        je.displayFormat = QStringLiteral("0.00");
        dataSet.addFieldDef(je);
        dataSet.createDataSet();
        for (int row = 1; row <= rows; ++row) {
            dataSet.append();
            dataSet.field(0).setValue(row);
            dataSet.field(1).setValue(code(row));
            dataSet.field(2).setValue(QStringLiteral("名称%1").arg(row));
            dataSet.field(3).setValue(row * 0.5);
            dataSet.post();
        }
        dataSet.mergeChangeLog();
        dataSet.first();
        source.setDataSet(&dataSet);
        grid.resize(500, 300);
        grid.setDataSource(&source);
        amountColumn = grid.columnOfField(QStringLiteral("JE"));
        // The sum footer sits only on the amount column, so the exported footer row has empty
        // cells in the other two columns.
        grid.setColumnFooter(amountColumn, FooterKind::Sum);
        grid.setFooterVisible(true);
    }

    // Pads to at least four digits: 42 gives "B0042" and 7 gives "B0007". The width is a minimum,
    // so row 30000 gives "B30000".
    static QString code(int row) { return QStringLiteral("B%1").arg(row, 4, 10, QLatin1Char('0')); }

    // Hides the records for which `hidden` is true.
    void filter(std::function<bool(const QString& code)> hidden) {
        // The handler returns true for a record that stays visible, so `hidden` is negated.
        // `hidden` is captured by value because the handler runs long after filter() has returned.
        dataSet.events().onFilterRecord = [hidden](ClientDataSet& data) {
            return !hidden(data.fieldByName(QStringLiteral("ItemNO")).asString());
        };
        // The handler is installed before filtering is switched on, so the dataset never filters
        // without it.
        dataSet.setFiltered(true);
    }
};

// Watches for the export's save dialog and hands it to `action` once; closes any other box that
// appears meanwhile (an overwrite question) and notes it.
class DialogDriver {
public:
    // The timer fires every 20 ms while ExportGrid blocks in the dialog's modal loop, which keeps
    // delivering timer events. For that reason a driver must exist before ExportGrid is called.
    explicit DialogDriver(std::function<void(QFileDialog*)> action) : m_action(std::move(action)) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    // Tests read this to learn whether ExportGrid opened its save dialog at all.
    bool dialogSeen = false;
    // Set when any QMessageBox becomes the active modal widget, for example a question raised on
    // top of the dialog.
    bool otherBoxSeen = false;

private:
    // Boxes are handled before the dialog, so a question stacked on the dialog is refused before
    // anything else happens.
    void poll() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            otherBoxSeen = true;
            box->reject();
            return;
        }
        if (dialogSeen) {
            // A box refused above leaves the dialog open: close it so that the export ends.
            if (otherBoxSeen && m_dialog && m_dialog->isVisible())
                m_dialog->reject();
            return;
        }
        // Only a visible top-level QFileDialog named ExportSaveDialog counts. This avoids acting
        // on some other dialog, or on this one before it is shown.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog && dialog->objectName() == QLatin1String("ExportSaveDialog") && dialog->isVisible()) {
                dialogSeen = true;
                m_dialog = dialog;
                // Queued: a box the action opens (a question of the dialog) runs its own loop,
                // and this timer fires again only once its handler has returned.
                QMetaObject::invokeMethod(
                    dialog, [this, dialog] { m_action(dialog); }, Qt::QueuedConnection);
                return;
            }
        }
    }

    // Keeps polling for the driver's whole lifetime and stops when the driver is destroyed at the
    // end of the test.
    QTimer m_timer;
    std::function<void(QFileDialog*)> m_action;
    // A QPointer becomes null if the dialog is deleted, so the later check in poll never touches a
    // freed dialog.
    QPointer<QFileDialog> m_dialog;
};

// Chooses type `filter` (its position in the list) and the file `path`, and saves.
std::function<void(QFileDialog*)> saveAs(int filter, const QString& path) {
    // Captures by value because the action runs later from the event loop, after saveAs has
    // returned.
    return [filter, path](QFileDialog* dialog) {
        // As a user would: pick the type, then type the name (the name field has the focus, so
        // selectFile() would not change it).
        dialog->selectNameFilter(gridFileFilters().at(filter));
        // fileNameEdit is found only in Qt's own dialog, not a native one; if it is missing, the
        // name field is left unchanged.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept checks the name first
    };
}

// Records the message boxes shown and answers them with OK.
struct Messages {
    // Each request that reaches the hook is appended in order. Answering Ok means no real box
    // waits for a click, so ExportGrid returns.
    QList<MessageRequest> shown;
    ScopedMessageHook hook{[this](const MessageRequest& request) {
        shown.append(request);
        return MessageResult::Ok;
    }};
};

// Lists files only, hidden ones included, so a leftover temporary file starting with a dot still
// makes an "empty folder" check fail.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestExportGrid : public QObject {
    Q_OBJECT

private slots:
    // The rows expect this rule: a name is kept when its last characters equal the extension,
    // ignoring case, and a dot is not required. Otherwise "." plus the extension is appended. So
    // "dataxls" is kept, "ab" (shorter than "xls") becomes "ab.xls", and "book.xls" with "xlsx"
    // becomes "book.xls.xlsx" because ".xls" is not "xlsx".
    void extensionRule_data() {
        // clang-format off
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no extension") << "report" << "xls" << "report.xls";
        QTest::newRow("upper case kept") << "REPORT.XLS" << "xls" << "REPORT.XLS";
        QTest::newRow("other extension") << "list.txt" << "xls" << "list.txt.xls";
        QTest::newRow("ends in the letters, no dot") << "dataxls" << "xls" << "dataxls";
        QTest::newRow("digits and upper case") << "2024.XLS" << "xls" << "2024.XLS";
        QTest::newRow("one-letter extension") << "a.b" << "xls" << "a.b.xls";
        QTest::newRow("two characters") << "ab" << "xls" << "ab.xls";
        QTest::newRow("csv") << "list" << "csv" << "list.csv";
        QTest::newRow("csv kept") << "list.CSV" << "csv" << "list.CSV";
        QTest::newRow("htm") << "page.html" << "htm" << "page.html.htm";
        QTest::newRow("htm kept") << "page.htm" << "htm" << "page.htm";
        QTest::newRow("rtf") << "letter" << "rtf" << "letter.rtf";
        QTest::newRow("txt after xls") << "data.xls" << "txt" << "data.xls.txt";
        QTest::newRow("txt kept") << "notes.Txt" << "txt" << "notes.Txt";
        QTest::newRow("xlsx compares four characters") << "book.xls" << "xlsx" << "book.xls.xlsx";
        QTest::newRow("xlsx kept") << "2024.XLSX" << "xlsx" << "2024.XLSX";
        QTest::newRow("xlsx letters, no dot") << "bookxlsx" << "xlsx" << "bookxlsx";
        QTest::newRow("in a folder") << "/tmp/存档/登记表" << "xls" << "/tmp/存档/登记表.xls";
        // clang-format on
    }
    void extensionRule() {
        QFETCH(QString, chosen);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(exportFileName(chosen, extension), expected);
    }

    // Each message style chooses its own title and icon. The last row checks that a dataset whose
    // records are all filtered out counts as empty and gets the main-window form.
    void noDataNoDialog_data() {
        // clang-format off
        QTest::addColumn<ExportMessageStyle>("style");
        QTest::addColumn<bool>("filteredAway");
        QTest::addColumn<QString>("title");
        QTest::addColumn<MessageIcon>("icon");
        QTest::newRow("main window") << ExportMessageStyle::MainWindow << false << "错误"
                                     << MessageIcon::None;
        QTest::newRow("list window") << ExportMessageStyle::ListWindow << false << applicationTitle()
                                     << MessageIcon::None;
        QTest::newRow("single grid") << ExportMessageStyle::SingleGrid << false << "提示"
                                     << MessageIcon::Information;
        QTest::newRow("every record filtered away") << ExportMessageStyle::MainWindow << true << "错误"
                                                    << MessageIcon::None;
        // clang-format on
    }
    // With no visible record, ExportGrid must show exactly one OK message, parented to the window,
    // and must never open the dialog.
    void noDataNoDialog() {
        QFETCH(ExportMessageStyle, style);
        QFETCH(bool, filteredAway);
        QFETCH(QString, title);
        QFETCH(MessageIcon, icon);
        // Three records are used when filtering, so the dataset is not empty, only fully hidden.
        Register reg(filteredAway ? 3 : 0);
        if (filteredAway)
            reg.filter([](const QString&) { return true; });
        Messages messages;
        // The rejecting action exists so that a dialog opened by mistake ends the export instead
        // of hanging the test.
        DialogDriver driver([](QFileDialog* dialog) { dialog->reject(); });
        ExportGrid(&reg.window, reg.grid, style);
        QVERIFY(!driver.dialogSeen);
        QCOMPARE(messages.shown.size(), 1);
        const MessageRequest& box = messages.shown.first();
        QCOMPARE(box.text, QStringLiteral("没有数据,不能导出！"));
        QCOMPARE(box.title, title);
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.buttons, MessageButtons::Ok);
        QCOMPARE(box.parent, &reg.window);
    }

    void dialogPresetWithCaption() {
        Register reg(3);
        Messages messages;
        QString lineEditText;
        QString selectedName;
        QStringList filters;
        QString selectedFilter;
        bool saving = false;
        bool native = true;
        // Captures by reference: the action runs while ExportGrid still blocks inside this
        // function, so the locals are alive.
        DialogDriver driver([&](QFileDialog* dialog) {
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                lineEditText = edit->text();
            // selectedFiles gives a full path; only the name part is compared with the caption.
            selectedName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            filters = dialog->nameFilters();
            selectedFilter = dialog->selectedNameFilter();
            saving = dialog->acceptMode() == QFileDialog::AcceptSave;
            // Must end up false: the driver's findChild lookups of fileNameEdit and fileTypeCombo
            // work only in Qt's non-native dialog.
            native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
            dialog->reject();
        });
        ExportGrid(&reg.window, reg.grid, ExportMessageStyle::ListWindow);
        QVERIFY(driver.dialogSeen);
        QCOMPARE(lineEditText, Caption);
        QCOMPARE(selectedName, Caption);
        QCOMPARE(filters, gridFileFilters());
        QCOMPARE(selectedFilter, gridFileFilters().first());
        QVERIFY(saving);
        QVERIFY(!native);
        // A cancelled dialog is no failure: nothing is shown.
        QVERIFY(messages.shown.isEmpty());
    }

    // The filter index is a position in gridFileFilters(); the rows use the order xls, csv, htm,
    // rtf, txt, xlsx. `begins` is the required start of the file. The txt row has an empty prefix,
    // which every file starts with, so for txt only non-emptiness is checked. "datatxt" is kept
    // because it ends in "txt".
    void chosenTypeSelectsFormat_data() {
        // clang-format off
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("begins");
        QTest::newRow("xls") << 0 << "report" << "report.xls" << QByteArray("\xD0\xCF\x11\xE0", 4);
        QTest::newRow("xls, upper case kept") << 0 << "REPORT.XLS" << "REPORT.XLS"
                                              << QByteArray("\xD0\xCF\x11\xE0", 4);
        QTest::newRow("csv after txt") << 1 << "list.txt" << "list.txt.csv" << QByteArray("\xEF\xBB\xBF\"");
        QTest::newRow("htm") << 2 << "page" << "page.htm" << QByteArray("<");
        QTest::newRow("rtf") << 3 << "letter" << "letter.rtf" << QByteArray("{\\rtf");
        QTest::newRow("txt, no dot") << 4 << "datatxt" << "datatxt" << QByteArray();
        QTest::newRow("xlsx") << 5 << "book" << "book.xlsx" << QByteArray("PK");
        // clang-format on
    }
    void chosenTypeSelectsFormat() {
        QFETCH(int, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, begins);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        Register reg(5);
        Messages messages;
        DialogDriver driver(saveAs(filter, folder.filePath(typed)));
        ExportGrid(&reg.window, reg.grid, ExportMessageStyle::MainWindow);
        QVERIFY(driver.dialogSeen);
        QVERIFY(messages.shown.isEmpty());
        // Exactly one file, with the name the extension rule gives, and no temporary file left
        // beside it.
        QCOMPARE(filesIn(folder.path()), QStringList{written});
        QFile file(folder.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.isEmpty());
        // On failure, the first 16 bytes are printed as hex.
        QVERIFY2(bytes.startsWith(begins), bytes.left(16).toHex().constData());
    }

    // A caption with a dot ("… V1.0") keeps it when the user picks another type in the dialog; the
    // extension is added to the whole name.
    void captionWithDotKeptOnTypeChange() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        Register reg(2);
        reg.window.setWindowTitle(QStringLiteral("登记表 V1.0"));
        Messages messages;
        DialogDriver driver([&](QFileDialog* dialog) {
            // Only the folder is set, so the name field keeps the preset caption.
            dialog->setDirectory(folder.path());
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            // Index 5 is the xlsx type in the order chosenTypeSelectsFormat relies on. The
            // expected name is the whole caption plus ".xlsx", so " V1.0" is not treated as an
            // extension to replace.
            types->setCurrentIndex(5);
            emit types->activated(5); // as a user's choice in the list does
            static_cast<QDialog*>(dialog)->accept();
        });
        ExportGrid(&reg.window, reg.grid, ExportMessageStyle::MainWindow);
        QVERIFY(driver.dialogSeen);
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("登记表 V1.0.xlsx")});
    }

    // A long write shows its progress with a cancel button; cancelling leaves nothing under the name
    // (nor a temporary file) and shows no message.
    void cancelledWhileWriting() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Thirty thousand records make the write last long enough for the progress dialog to
        // appear and be cancelled.
        Register reg(30000);
        Messages messages;
        setExportProgressDelay(0);
        // Sets the delay back to 800 when the function returns, including the early return of a
        // failing QVERIFY.
        const auto restoreDelay = qScopeGuard([] { setExportProgressDelay(800); });
        bool progressSeen = false;
        QTimer canceller;
        // Every 1 ms, cancels a visible progress dialog that has not been cancelled yet; the
        // wasCanceled check keeps the cancel from repeating.
        QObject::connect(&canceller, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(widget);
                if (progress && progress->isVisible() && !progress->wasCanceled()) {
                    progressSeen = true;
                    QCOMPARE(progress->labelText(), QStringLiteral("正在导出…"));
                    progress->cancel();
                }
            }
        });
        canceller.start(1);
        // Type 5 with the name "big" targets big.xlsx, which must not exist afterwards.
        DialogDriver driver(saveAs(5, folder.filePath(QStringLiteral("big"))));
        ExportGrid(&reg.window, reg.grid, ExportMessageStyle::MainWindow);
        QVERIFY(driver.dialogSeen);
        QVERIFY(progressSeen);
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(filesIn(folder.path()), QStringList());
    }

    void existingFileReplacedWithoutQuestion() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("list.txt"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content");
        }
        Register reg(2);
        Messages messages;
        // Type 4 is txt, and "list.txt" already ends in "txt", so the export targets the very same
        // path.
        DialogDriver driver(saveAs(4, path));
        ExportGrid(&reg.window, reg.grid, ExportMessageStyle::SingleGrid);
        QVERIFY(driver.dialogSeen);
        // No QMessageBox appeared, so there was no overwrite question; the empty list shows that
        // none came through the hook either.
        QVERIFY(!driver.otherBoxSeen);
        QVERIFY(messages.shown.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("old content"));
        // "B0002" is the code of record 2, so the file now holds the export.
        QVERIFY(bytes.contains("B0002"));
    }

    void writeErrorPerWindow_data() {
        // clang-format off
        QTest::addColumn<ExportMessageStyle>("style");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<MessageIcon>("icon");
        QTest::newRow("main window") << ExportMessageStyle::MainWindow
                                     << "生成文件时发生错误，请确保文件路径正确且没被锁定!！"
                                     << "错误" << MessageIcon::None;
        QTest::newRow("list window") << ExportMessageStyle::ListWindow
                                     << "生成文件时发生错误，请确保文件路径正确且没被锁定!"
                                     << applicationTitle() << MessageIcon::None;
        QTest::newRow("single grid") << ExportMessageStyle::SingleGrid
                                     << "生成文件时发生错误，请确保文件路径正确且没被锁定!"
                                     << "提示" << MessageIcon::Information;
        // clang-format on
    }
    // Each window's form must appear exactly once, parented to the window, with an OK button.
    void writeErrorPerWindow() {
        QFETCH(ExportMessageStyle, style);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(MessageIcon, icon);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        Register reg(4);
        Messages messages;
        // The folder "missing" does not exist inside the temporary folder, so writing report.xls
        // fails. Accepting through QDialog::accept skips the dialog's own check of the path.
        DialogDriver driver(saveAs(0, folder.filePath(QStringLiteral("missing/report"))));
        ExportGrid(&reg.window, reg.grid, style);
        QVERIFY(driver.dialogSeen);
        QCOMPARE(messages.shown.size(), 1);
        const MessageRequest& box = messages.shown.first();
        QCOMPARE(box.text, text);
        QCOMPARE(box.title, title);
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.buttons, MessageButtons::Ok);
        QCOMPARE(box.parent, &reg.window);
        // A failed write leaves no file behind in the folder.
        QVERIFY(filesIn(folder.path()).isEmpty());
    }

    void everyRecordThenFooter() {
        const int rows = 5000;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        Register reg(rows);
        // Record 42, "B0042", is the only one the filter hides.
        const QString hidden = Register::code(42);
        reg.filter([hidden](const QString& code) { return code == hidden; });
        // Read before the export, with the filter on; the exported footer row must repeat this
        // exact text.
        const QString footer = reg.grid.footerText(reg.amountColumn);
        QVERIFY(!footer.isEmpty());
        Messages messages;
        // Type 1 is csv, so the file becomes register.csv.
        DialogDriver driver(saveAs(1, folder.filePath(QStringLiteral("register"))));
        ExportGrid(&reg.window, reg.grid, ExportMessageStyle::MainWindow);
        QVERIFY(driver.dialogSeen);
        QVERIFY(messages.shown.isEmpty());

        QFile file(folder.filePath(QStringLiteral("register.csv")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Three leading bytes are skipped, and the rest is read as UTF-8 lines ending in CRLF. The
        // final CRLF leaves an empty last string, which is checked and removed.
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.last(), QString());
        lines.removeLast();
        // Titles, every record but the filtered one, the footer row.
        QCOMPARE(lines.size(), 1 + (rows - 1) + 1);
        // Only the labels of the three visible fields are written, each in quotes; the hidden ID
        // has no column.
        QCOMPARE(lines.first(), QStringLiteral("\"档案编号\",\"档案名称\",\"金额\""));
        // JE 0.5 is written as "0.50", in the field's display format.
        QCOMPARE(lines.at(1), QStringLiteral("\"B0001\",\"名称1\",\"0.50\""));
        int expected = 1;
        for (int line = 1; line < lines.size() - 1; ++line, ++expected) {
            if (expected == 42)
                ++expected;
            QVERIFY2(
                lines.at(line).startsWith(QLatin1Char('"') + Register::code(expected) + QLatin1Char('"')),
                qPrintable(lines.at(line)));
        }
        // The 4999 record lines leave `expected` at 5001, which proves the codes ran through
        // B5000.
        QCOMPARE(expected, rows + 1);
        // The footer row has empty quoted cells for the item code and name, and the sum in the
        // amount column.
        QCOMPARE(lines.last(), QStringLiteral("\"\",\"\",\"%1\"").arg(footer));
    }
};

// With the widgets module, QTEST_MAIN creates a QApplication, which the grid, dialogs and timers
// need.
QTEST_MAIN(TestExportGrid)
#include "tst_exportgrid.moc"
