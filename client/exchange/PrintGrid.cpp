#include "PrintGrid.h"

#include "widgets/DBGridEh.h"
#include "widgets/GridContent.h"
#include "widgets/WaitCursor.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace nv {

namespace {

GridPrintOptions printOptions(const QString& caption, PrintFit fit, bool headerRule) {
    GridPrintOptions options;
    options.caption = caption;
    options.fit = fit;
    options.headerRule = headerRule;
    return options;
}

} // namespace

QString printDocumentName(const QString& caption) {
    static const QRegularExpression extension(QStringLiteral("\\.\\S+$"));
    const QString name = caption.trimmed();
    return name.contains(extension) ? name + QStringLiteral(".pdf") : name;
}

void PrintGrid(const QString& caption, DBGridEh& grid, PrintFit fit, bool headerRule) {
    // Reading the grid fetches every packet its dataset has not received yet.
    WaitCursor wait;
    const GridViewContent content(grid);
    wait.restore();

    GridPrintLayout layout(content, printOptions(caption, fit, headerRule));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(printDocumentName(caption));
    QPrintPreviewDialog preview(&printer, grid.window());
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QStringLiteral("打印预览"));
    // The preview asks for the pages whenever the paper, orientation or printer changed and when
    // it prints: lay them out anew each time for the printer at hand.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&layout](QPrinter* target) { layout.print(*target); });
    preview.exec();
}

bool renderGridToPdf(const QString& caption, const GridContent& content, const QString& pdfPath, PrintFit fit,
                     bool headerRule) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setDocName(printDocumentName(caption));
    GridPrintLayout layout(content, printOptions(caption, fit, headerRule));
    return layout.print(printer);
}

} // namespace nv
