#include "ExportGrid.h"

#include "dataset/ClientDataSet.h"
#include "widgets/DBGridEh.h"
#include "widgets/GridContent.h"
#include "widgets/GridFileWriter.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"

#include <QFileDialog>
#include <QProgressDialog>
#include <algorithm>

namespace nv {

namespace {

const char* const NoDataText = "没有数据,不能导出！";
const char* const WriteErrorText = "生成文件时发生错误，请确保文件路径正确且没被锁定!";
const char* const MainWindowWriteErrorText = "生成文件时发生错误，请确保文件路径正确且没被锁定!！";

// Progress steps: fine enough for a smooth bar, coarse enough not to repaint for every row.
constexpr int ProgressSteps = 200;
constexpr int ProgressDelayMs = 800;

void showExportMessage(QWidget* window, ExportMessageStyle style, const QString& text) {
    switch (style) {
    case ExportMessageStyle::MainWindow:
        showPlain(window, text, QStringLiteral("错误"));
        return;
    case ExportMessageStyle::ListWindow:
        showPlain(window, text);
        return;
    case ExportMessageStyle::SingleGrid:
        showInformation(window, text, QStringLiteral("提示"));
        return;
    }
}

QString writeErrorText(ExportMessageStyle style) {
    return QString::fromUtf8(style == ExportMessageStyle::MainWindow ? MainWindowWriteErrorText
                                                                     : WriteErrorText);
}

struct SaveChoice {
    QString fileName;
    GridFileFormat format = GridFileFormat::Xls;
};

// The save dialog, preset with the window's caption and the first file type. False: cancelled.
bool chooseFile(QWidget* window, const QString& caption, SaveChoice& choice) {
    const QStringList filters = gridFileFilters();
    QFileDialog dialog(window, QStringLiteral("另存为"));
    dialog.setObjectName(QStringLiteral("ExportSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // An existing file is replaced without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    dialog.selectFile(caption);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    choice.fileName = dialog.selectedFiles().constFirst();
    const int position = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
    choice.format = GridFileFormat(position);
    return true;
}

} // namespace

QString exportFileName(const QString& chosen, const QString& extension) {
    if (chosen.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + extension;
}

void ExportGrid(QWidget* window, DBGridEh& grid, ExportMessageStyle style) {
    const ClientDataSet* dataSet = grid.dataSet();
    if (!dataSet || dataSet->recordCount() <= 0) {
        showExportMessage(window, style, QString::fromUtf8(NoDataText));
        return;
    }

    const QString caption = window ? window->windowTitle() : QString();
    SaveChoice choice;
    if (!chooseFile(window, caption, choice))
        return;
    const QString path = exportFileName(choice.fileName, gridFileExtension(choice.format));

    GridWriteResult result;
    {
        WaitCursor wait;
        // Reading the grid fetches every packet its dataset has not received yet.
        const GridViewContent content(grid);
        QProgressDialog progress(QStringLiteral("正在导出…"), QStringLiteral("取消"), 0, ProgressSteps,
                                 window);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(ProgressDelayMs);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        int shown = -1;
        result = writeGridFile(content, choice.format, path, caption, [&](qint64 done, qint64 total) {
            const int step = total > 0 ? int(std::min(done, total) * ProgressSteps / total) : 0;
            if (step != shown) {
                shown = step;
                progress.setValue(step); // lets the cancel button be pressed
            }
            return !progress.wasCanceled();
        });
    }
    if (result.status == GridWriteResult::Status::Failed)
        showExportMessage(window, style, writeErrorText(style));
}

} // namespace nv
