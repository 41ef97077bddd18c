/*
 * Builds the printable loan and return slips. loanSlip and returnSlip read the current record of a
 * dataset into a SlipContent, and slipHtml turns that into one HTML page. paintSlip then lays the
 * page out on an A5 portrait page with 15 mm margins. PrintSlip runs paintSlip from a print
 * preview, so each repaint of the preview draws the slip again, while renderSlipToPdf paints
 * straight into a PDF file. Missing fields and null dates print as empty cells.
 */
#include "LoanSlip.h"

#include "client/data/DataSetPool.h"
#include "client/data/Dm.h"
#include "dataset/ClientDataSet.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

namespace nv {

namespace {

// A field the dataset lacks prints as an empty value instead of failing.
QString text(const ClientDataSet& dataSet, const char* name) {
    const Field* field = dataSet.findField(QLatin1String(name));
    return field ? field->asString() : QString();
}

// Only the date part is printed, and a null date prints empty.
QString day(const ClientDataSet& dataSet, const char* name) {
    const Field* field = dataSet.findField(QLatin1String(name));
    if (!field || field->isNull())
        return QString();
    return field->asDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

void setUpPage(QPrinter& printer) {
    // The preview and the PDF both use this layout, so they lay the slip out alike.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

void paintSlip(QPrinter& printer, const SlipContent& slip) {
    QTextDocument document;
    // Latin text (item numbers such as "WS-2026-0007") in a Latin serif face, Chinese in 宋体: the CJK
    // face's Latin glyphs come out of shaping as variants that the PDF cannot map back to text.
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Serif"), QStringLiteral("宋体")});
    font.setPointSize(10);
    document.setDefaultFont(font);
    document.setHtml(slipHtml(slip));
    // Laid out at the page's width in points and drawn scaled to the device: one page whatever the
    // printer's resolution.
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double widthPoints = printer.pageRect(QPrinter::Point).width();
    document.setTextWidth(widthPoints);
    QPainter painter(&printer);
    const double scale = page.width() / widthPoints;
    painter.scale(scale, scale);
    document.drawContents(&painter);
}

} // namespace

QString CompanyName(TData& data) {
    PooledDataSet query(data);
    // Only the first row is used; an empty table gives an empty name.
    ClientDataSet& rows = query.open(QStringLiteral("select fCompanyName from CompanyInfo"));
    return rows.isEmpty() ? QString() : rows.field(0).asString();
}

SlipContent loanSlip(const ClientDataSet& loans, const QString& company) {
    SlipContent slip;
    slip.company = company;
    slip.title = QStringLiteral("档案借阅单");
    // The labels are padded with spaces so that the four-character labels and the shorter ones
    // line up in the printed column. Dates go through day() and everything else through text().
    slip.lines = {
        {QStringLiteral("单    号"), text(loans, "BillNo")}, {QStringLiteral("档案编号"), text(loans, "bh")},
        {QStringLiteral("档案名称"), text(loans, "mc")},     {QStringLiteral("借 用 人"), text(loans, "jyr")},
        {QStringLiteral("借用部门"), text(loans, "jybm")},   {QStringLiteral("借 出 人"), text(loans, "jcr")},
        {QStringLiteral("借出日期"), day(loans, "jcrq")},    {QStringLiteral("拟还日期"), day(loans, "nhrq")},
        {QStringLiteral("借用数量"), text(loans, "jysl")},   {QStringLiteral("批 准 人"), text(loans, "pzr")},
        {QStringLiteral("备    注"), text(loans, "bz")},
    };
    slip.signatures = {QStringLiteral("借用人签字"), QStringLiteral("借出人签字"),
                       QStringLiteral("批准人签字")};
    return slip;
}

SlipContent returnSlip(const ClientDataSet& returns, const QString& company) {
    SlipContent slip;
    slip.company = company;
    slip.title = QStringLiteral("档案归还单");
    // Here 批 准 人 shows the return's approver, zxpzr, not the loan's pzr.
    slip.lines = {
        {QStringLiteral("单    号"), text(returns, "BillNo")},
        {QStringLiteral("档案编号"), text(returns, "bh")},
        {QStringLiteral("档案名称"), text(returns, "mc")},
        {QStringLiteral("借 用 人"), text(returns, "jyr")},
        {QStringLiteral("借出日期"), day(returns, "jcrq")},
        {QStringLiteral("归还日期"), day(returns, "ghrq")},
        {QStringLiteral("注 销 人"), text(returns, "zxr")},
        {QStringLiteral("批 准 人"), text(returns, "zxpzr")},
        {QStringLiteral("备    注"), text(returns, "bz")},
    };
    slip.signatures = {QStringLiteral("归还人签字"), QStringLiteral("注销人签字"),
                       QStringLiteral("批准人签字")};
    return slip;
}

QString slipHtml(const SlipContent& slip) {
    QString html = QStringLiteral("<html><body>");
    // Every text is escaped, so a name that holds < or & prints as written instead of becoming
    // markup.
    html += QStringLiteral("<p align=\"center\" style=\"font-size:12pt\">") + slip.company.toHtmlEscaped() +
            QStringLiteral("</p>");
    html += QStringLiteral("<p align=\"center\" style=\"font-size:15pt; font-weight:bold\">") +
            slip.title.toHtmlEscaped() + QStringLiteral("</p>");
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">");
    // Each line becomes one bordered row, with the label cell fixed at 28% of the table's width.
    for (const auto& [label, value] : slip.lines)
        html += QStringLiteral("<tr><td width=\"28%\" valign=\"middle\">") + label.toHtmlEscaped() +
                QStringLiteral("</td><td valign=\"middle\">") + value.toHtmlEscaped() +
                QStringLiteral("</td></tr>");
    html += QStringLiteral("</table><br/><table width=\"100%\" cellpadding=\"4\"><tr>");
    // The signatures sit side by side in one borderless row, each followed by a blank to sign on.
    for (const QString& signature : slip.signatures)
        html += QStringLiteral("<td>") + signature.toHtmlEscaped() + QStringLiteral("：________</td>");
    html += QStringLiteral("</tr></table></body></html>");
    return html;
}

void PrintSlip(QWidget* parent, const SlipContent& slip) {
    QPrinter printer(QPrinter::HighResolution);
    setUpPage(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(slip.title);
    // The slip is captured by reference and stays alive because exec() blocks until the preview
    // closes. paintRequested fires on each redraw of the preview and on each print started from
    // it.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&slip](QPrinter* target) { paintSlip(*target, slip); });
    preview.exec();
}

bool renderSlipToPdf(const SlipContent& slip, const QString& pdfPath) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    setUpPage(printer);
    paintSlip(printer, slip);
    // Success is judged by whether the file is present after painting.
    return QFileInfo::exists(pdfPath);
}

} // namespace nv
