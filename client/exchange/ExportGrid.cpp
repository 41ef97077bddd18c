#include "ExportGrid.h"

#include "dataset/ClientDataSet.h"
#include "widgets/DBGridEh.h"
#include "widgets/GridContent.h"
#include "widgets/GridFileWriter.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <algorithm>
#include <memory>
#include <utility>

namespace nv {

namespace {

const char* const NoDataText = "没有数据,不能导出！";
const char* const WriteErrorText = "生成文件时发生错误，请确保文件路径正确且没被锁定!";
const char* const MainWindowWriteErrorText = "生成文件时发生错误，请确保文件路径正确且没被锁定!！";

// Progress steps: fine enough for a smooth bar, coarse enough not to repaint for every row.
constexpr int ProgressSteps = 200;
int progressDelayMs = 800;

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

// Qt's save dialog puts the new type's extension in place of whatever follows the last dot of the name
// when the user picks another type in its list: a caption such as "… V1.0" would lose its ".0". The name is
// put back as it was; the extension rule of the export adds the extension afterwards.
void keepNameOnTypeChange(QFileDialog& dialog) {
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!nameEdit)
        return;
    auto names = std::make_shared<std::pair<QString, QString>>(QString(), nameEdit->text()); // before, now
    QObject::connect(nameEdit, &QLineEdit::textChanged, &dialog, [names](const QString& text) {
        names->first = names->second;
        names->second = text;
    });
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!types)
        return;
    // Puts the name back only when it is exactly the dialog's rename (the same stem with the chosen
    // type's extension), whichever of the list's signals comes first, so a name the user typed is
    // never touched.
    const auto restore = [names, nameEdit, types] {
        const QString before = names->first;
        const QString suffix = QFileInfo(before).suffix();
        if (suffix.isEmpty() || types->currentIndex() < 0)
            return;
        const QString renamed = before.left(before.size() - suffix.size()) +
                                gridFileExtension(GridFileFormat(types->currentIndex()));
        if (names->second.compare(renamed, Qt::CaseInsensitive) != 0 ||
            suffix.compare(QFileInfo(renamed).suffix(), Qt::CaseInsensitive) == 0)
            return;
        nameEdit->setText(before);
        names->first = before;
    };
    QObject::connect(types, &QComboBox::activated, &dialog, restore);
    QObject::connect(types, &QComboBox::currentIndexChanged, &dialog, restore);
}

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
    keepNameOnTypeChange(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    choice.fileName = dialog.selectedFiles().constFirst();
    const int position = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
    choice.format = GridFileFormat(position);
    return true;
}

} // namespace

void setExportProgressDelay(int milliseconds) {
    progressDelayMs = std::max(0, milliseconds);
}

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
        progress.setMinimumDuration(progressDelayMs);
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
