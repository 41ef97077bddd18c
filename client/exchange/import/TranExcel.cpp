/*
 * Runs the import dialog from start to finish. Execute asks the user to confirm and checks the
 * names, the constructor builds the grid, and loadMapping fills one grid row per target column.
 * chooseFile and openWorkbook load a workbook and its row-1 headings, which become the drop-down
 * choices. importData copies the grid choices into the mapping, checks the sheet, builds every
 * statement with buildImportBatch and sends them in one ExecSqlBatch call. The heading list is
 * shared by pointer with the column delegate, so opening another workbook changes the choices of
 * the next editor. m_running and m_cancelled link importData with the cancel button while
 * processEvents runs during the build.
 */
#include "TranExcel.h"

#include "client/data/Dm.h"
#include "client/data/SqlHelpers.h"
#include "client/session/ClientFolder.h"
#include "dataset/Field.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/WaitCursor.h"
#include "wire/WireError.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace nv {

namespace {

// Index of the grid's third column (0-based), where each mapping row's chosen heading is kept as
// the cell text; importData reads it back into ExcelField.
constexpr int kHeadingColumn = 2;

/// The drop-down of the third column: exactly the heading list, no free typing.
class HeadingDelegate : public QStyledItemDelegate {
public:
    // Keeps a pointer, not a copy, so headings read after the delegate was made still appear; the
    // list must outlive the delegate.
    HeadingDelegate(const QStringList* headings, QObject* parent)
        : QStyledItemDelegate(parent), m_headings(headings) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setEditable(false);
        // Index 0 is the empty entry; choosing it writes "" to the cell, which leaves that row
        // unmapped.
        box->addItem(QString()); // clears the mapping
        box->addItems(*m_headings);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // When the cell text is not in the list, found is -1 and the box shows no selection;
        // committing then writes an empty text.
        const int found = box->findText(index.data().toString());
        box->setCurrentIndex(found);
        // Opening the popup here means that reaching the cell, through the CurrentChanged trigger
        // or a click, shows the list at once.
        box->showPopup();
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }

private:
    const QStringList* m_headings;
};

// Help text for the side panel; the constructor joins these lines with newlines into one label.
const char* const kHelpLines[] = {"源字段名：",
                                  "是指在本系统资料中显示的字段名称",
                                  "对应的Excel字段：",
                                  "是指在EXCEL表格中显示的第一行名",
                                  "称。请从对应的EXCEL字段列表中选",
                                  "择相应的项目来匹配源字段；若没有",
                                  "相应的源字段，请把该源字段清空即",
                                  "可。"};

} // namespace

TFrmTranExcel::TFrmTranExcel(TData& data, const QString& subsystem, const QString& table, bool withId,
                             QWidget* parent)
    : QDialog(parent), m_data(data), m_subsystem(subsystem), m_table(table), m_withId(withId) {
    setWindowTitle(QStringLiteral("从EXCEL文件导入数据库"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    auto* middle = new QHBoxLayout;
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("源字段名"), QStringLiteral("对应的Excel字段")});
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 36);
    m_grid->setColumnWidth(1, 150);
    m_grid->setColumnWidth(2, 180);
    m_grid->setMinimumWidth(390);
    // CurrentChanged opens the editor when a cell becomes current; columns 0 and 1 get only
    // Qt::ItemIsEnabled in loadMapping, so only the heading column can be edited.
    m_grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::DoubleClicked);
    m_grid->setItemDelegateForColumn(kHeadingColumn, new HeadingDelegate(&m_headingTexts, m_grid));
    middle->addWidget(m_grid, 1);

    auto* side = new QVBoxLayout;
    auto* help = new QGroupBox(QStringLiteral("说明"), this);
    auto* helpLayout = new QVBoxLayout(help);
    QStringList lines;
    for (const char* line : kHelpLines)
        lines << QString::fromUtf8(line);
    auto* helpText = new QLabel(lines.join(QLatin1Char('\n')), help);
    helpText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    helpLayout->addWidget(helpText);
    side->addWidget(help);
    auto* modeBox = new QGroupBox(QStringLiteral("导入方式"), this);
    auto* modeLayout = new QVBoxLayout(modeBox);
    m_replace = new QRadioButton(QStringLiteral("替换全部资料"), modeBox);
    m_addUpdate = new QRadioButton(QStringLiteral("追加并按档案编号更新"), modeBox);
    // Replace is preselected; importData reads only m_replace to pick the mode, so any other state
    // counts as add-or-update.
    m_replace->setChecked(true);
    modeLayout->addWidget(m_replace);
    modeLayout->addWidget(m_addUpdate);
    side->addWidget(modeBox);
    side->addStretch();
    middle->addLayout(side);
    layout->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    m_chooseButton = new QPushButton(QStringLiteral("1.选择源Excel文件"), this);
    m_importButton = new QPushButton(QStringLiteral("2.导入数据到数据库"), this);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setEnabled(false);
    buttons->addWidget(m_chooseButton);
    buttons->addWidget(m_importButton);
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);
    resize(640, 420);

    connect(m_chooseButton, &QPushButton::clicked, this, &TFrmTranExcel::chooseFile);
    connect(m_importButton, &QPushButton::clicked, this, [this] { importData(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &TFrmTranExcel::cancelImport);
    // Runs last because it fills m_grid, which must already exist.
    loadMapping();
}

TFrmTranExcel::~TFrmTranExcel() = default;

void TFrmTranExcel::Execute(TData& data, const QString& subsystem, const QString& table, bool withId,
                            QWidget* parent) {
    // The question comes before the name checks, so an empty subsystem or table is reported only
    // after the user agrees.
    if (!askYesNo(parent, QStringLiteral("本次操作将清除以前的资料，继续吗？"), QStringLiteral("询问"),
                  MessageIcon::Question, false))
        return;
    if (subsystem.isEmpty()) {
        showError(parent, QStringLiteral("导入的系统名称不能为空！"));
        return;
    }
    if (table.isEmpty()) {
        showError(parent, QStringLiteral("导入的表名不能为空！"));
        return;
    }
    // Created on the stack and run modally, so the dialog and the workbook it opened are released
    // when exec returns.
    TFrmTranExcel form(data, subsystem, table, withId, parent);
    form.exec();
}

void TFrmTranExcel::loadMapping() {
    // Uses the shared Tmp dataset; it is closed before the new command is set and closed again
    // once the rows are copied.
    ClientDataSet& query = m_data.Tmp;
    query.close();
    // The table and subsystem names come from the program, quoted as texts.
    query.setCommandText(
        m_table.isEmpty()
            ? QStringLiteral("select Code,Name,DataType from ExportCompTable order by OrderIndex")
            : QStringLiteral("select Code,Name,DataType from ExportCompTable where Type = ") +
                  quoteSqlText(m_table) + QStringLiteral(" and NVSystem =") + quoteSqlText(m_subsystem) +
                  QStringLiteral(" order by OrderIndex"));
    query.open();
    // Rows arrive in OrderIndex order, so the key row that importData requires is the one with the
    // lowest OrderIndex.
    for (query.first(); !query.eof(); query.next()) {
        TTransInfor info;
        info.Code = query.fieldByName(QStringLiteral("Code")).asString().trimmed();
        info.Name = query.fieldByName(QStringLiteral("Name")).asString().trimmed();
        info.DataType = query.fieldByName(QStringLiteral("DataType")).asString().trimmed();
        m_mapping.push_back(info);
    }
    query.close();
    // At least one grid row is shown; with no mapping rows that row has no items, and importData's
    // key check then reports an unmapped key.
    m_grid->setRowCount(std::max(1, int(m_mapping.size())));
    for (int row = 0; row < int(m_mapping.size()); ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        number->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(row, 0, number);
        auto* name = new QTableWidgetItem(m_mapping[std::size_t(row)].Name);
        name->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(row, 1, name);
        // Every mapping row gets an item in the heading column, so importData can read item(row,
        // 2) for rows after 0 without a null check.
        m_grid->setItem(row, kHeadingColumn, new QTableWidgetItem(QString()));
    }
}

QStringList TFrmTranExcel::headingList() const {
    return m_headingTexts;
}

void TFrmTranExcel::chooseFile() {
    showInformation(this, QStringLiteral("源Excel表格格式请看安装目录下面的《数据导入模板.xls》"));
    QFileDialog dialog(this, windowTitle(), QCoreApplication::applicationDirPath(), workbookFileFilter());
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // openWorkbook reports its own failures, so its result is not needed here.
    openWorkbook(dialog.selectedFiles().constFirst());
}

bool TFrmTranExcel::openWorkbook(const QString& path) {
    WaitCursor wait;
    QString error;
    std::unique_ptr<Workbook> book = Workbook::open(path, &error);
    if (!book) {
        showInformation(this, error);
        return false;
    }
    // The previous workbook and headings are replaced only after a successful open, so a failed
    // choice keeps the earlier file usable.
    m_book = std::move(book);
    m_headings = m_book->headings();
    m_headingTexts = m_book->headingTexts();
    return true;
}

void TFrmTranExcel::setMode(ImportMode mode) {
    (mode == ImportMode::Replace ? m_replace : m_addUpdate)->setChecked(true);
}

void TFrmTranExcel::setMapping(int row, const QString& heading) {
    if (QTableWidgetItem* item = m_grid->item(row, kHeadingColumn))
        item->setText(heading);
}

bool TFrmTranExcel::importData() {
    // Stops re-entry while processEvents, called inside the progress callback, lets other events
    // run.
    if (m_running)
        return false;
    if (!m_book || m_headings.isEmpty()) {
        showInformation(this, QStringLiteral("选择源Excel文件"));
        return false;
    }
    // Mapping row 0 is the key: buildImportBatch stops at the first sheet row whose key cell is
    // empty, and checkImportRows looks for repeated keys, so this row must be mapped.
    const QTableWidgetItem* key = m_grid->item(0, kHeadingColumn);
    if (!key || key->text().isEmpty()) {
        showInformation(this, QStringLiteral("第一个字段是关键字段，不能为空！"));
        return false;
    }
    // Copies each grid choice into ExcelField; resolveMapping then marks the matched rows as
    // selected and gives them their real sheet column.
    for (int row = 0; row < int(m_mapping.size()); ++row)
        m_mapping[std::size_t(row)].ExcelField = m_grid->item(row, kHeadingColumn)->text();
    resolveMapping(m_mapping, m_headings);

    // Problems found in the sheet are shown with their rows before anything is sent.
    const QList<ImportRowProblem> problems = checkImportRows(*m_book, m_mapping);
    if (!problems.isEmpty()) {
        QStringList lines;
        // At most 20 problems are listed, followed by a total line; for example, 35 problems give
        // 20 lines plus a line with the count 35.
        for (const ImportRowProblem& problem : problems.mid(0, 20))
            lines << QStringLiteral("第%1行 %2：%3").arg(problem.sheetRow).arg(problem.column, problem.text);
        if (problems.size() > 20)
            lines << QStringLiteral("……共%1处").arg(problems.size());
        if (!askYesNo(this,
                      QStringLiteral("EXCEL表格中有以下问题：\n") + lines.join(QLatin1Char('\n')) +
                          QStringLiteral("\n\n仍然导入吗？"),
                      QStringLiteral("询问")))
            return false;
    }

    m_running = true;
    m_cancelled = false;
    m_cancelButton->setEnabled(true);
    m_chooseButton->setEnabled(false);
    m_importButton->setEnabled(false);
    // A usedRowCount of 0 would give the range 1..0, so at least 1 is used.
    const int total = std::max(1, m_book->usedRowCount());
    m_progress->setRange(1, total);
    m_progress->setValue(1);
    const ImportMode mode = m_replace->isChecked() ? ImportMode::Replace : ImportMode::AddOrUpdate;
    const ImportBatch batch =
        buildImportBatch(*m_book, m_mapping, m_table, m_withId, mode, [this](int row, int) {
            // The bar is updated and events are processed only every 200 rows (200, 400, …).
            // processEvents is what lets a click on the cancel button set m_cancelled, which the
            // callback returns to stop the build.
            if (row % 200 == 0) {
                m_progress->setValue(row);
                QCoreApplication::processEvents();
            }
            return !m_cancelled;
        });
    // The buttons are restored before the cancelled or empty check, so every exit leaves the
    // dialog usable again.
    m_cancelButton->setEnabled(false);
    m_chooseButton->setEnabled(true);
    m_importButton->setEnabled(true);
    m_running = false;
    // A cancelled build gives no statements, so nothing reaches the server.
    if (m_cancelled || batch.statements.isEmpty()) {
        m_progress->setValue(1);
        return false;
    }

    bool ok = true;
    QString reason;
    try {
        WaitCursor wait;
        // All statements go in one call. A RemoteError sets ok to false and keeps its message for
        // display; other exception types are not caught here.
        ExecSqlBatch(m_data, batch.statements);
    } catch (const wire::RemoteError& error) {
        ok = false;
        reason = error.message();
    }
    m_progress->setValue(total);
    // The log is written whether the send succeeded or not.
    m_logPath = saveLog(batch.statements);
    if (ok) {
        showInformation(
            this, QStringLiteral("数据导入成功，请关闭软件，重新登陆系统！") +
                      QStringLiteral("\n导入的语句已保存在 %1").arg(QDir::toNativeSeparators(m_logPath)));
    } else {
        showInformation(this, QStringLiteral("导入数据出错，导入的数据不能有空格，请检查EXCEL表格里的数据") +
                                  QStringLiteral("\n表中的资料没有改变。\n服务器的原因：") + reason);
    }
    // The dialog closes after either message.
    accept();
    return ok;
}

QString TFrmTranExcel::saveLog(const QStringList& statements) {
    // The working folder first; the client's settings folder when that cannot be written.
    for (const QString& path : {QDir::current().filePath(QStringLiteral("InsertSQL.txt")),
                                clientHomePath(QStringLiteral("InsertSQL.txt"))}) {
        // QSaveFile replaces the target only on commit, so a half-written log never overwrites an
        // earlier one.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            continue;
        for (const QString& statement : statements) {
            if (statement.startsWith(QLatin1String("Delete")))
                continue; // the log holds the inserts
            file.write(statement.toUtf8());
            file.write("\n");
        }
        if (file.commit())
            return path;
    }
    return QString();
}

} // namespace nv
