/*
 * Writes a grid's content to a UTF-8 HTML file. The head holds the escaped page title, a small
 * stylesheet and a colgroup giving each column's pixel width. A row writer turns a negative row
 * into the title row and any other row into a body row, marking footer rows with a class. The
 * head, the row writer and the closing tags are passed to writeGridThroughSink, which writes the
 * file and reports progress.
 */
#include "GridHtmlWriter.h"

#include "GridWriteSupport.h"

namespace nv {

namespace {

// Replaces & < > " with entities. CR LF, a lone CR and a lone LF each become a single <br>, so
// "a\r\nb" gives "a<br>b" rather than two breaks.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\r':
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("<br>");
            break;
        case '\n':
            out += QLatin1String("<br>");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Builds the escaped copy only when some character needs it; plain text is converted to UTF-8
// directly.
void appendEscaped(QByteArray& out, const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '&' || u == '<' || u == '>' || u == '"' || u == '\r' || u == '\n') {
            out.append(escaped(text).toUtf8());
            return;
        }
    }
    out.append(text.toUtf8());
}

// Right is checked before centre, so a column flagged with both gets align="right". Left or no
// horizontal flag adds no attribute.
QByteArray alignAttribute(const GridContent& content, int column) {
    const Qt::Alignment horizontal = content.columnAlignment(column) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        return QByteArrayLiteral(" align=\"right\"");
    if (horizontal & Qt::AlignHCenter)
        return QByteArrayLiteral(" align=\"center\"");
    return QByteArray();
}

} // namespace

GridWriteResult writeGridHtml(const GridContent& content, const QString& path, const QString& title,
                              const GridWriteProgress& progress) {
    const int columns = content.columnCount();
    QByteArray head =
        QByteArrayLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>");
    appendEscaped(head, title);
    head +=
        QByteArrayLiteral("</title>\r\n<style>\r\n"
                          "table { border-collapse: collapse; }\r\n"
                          "th, td { border: 1px solid #a0a0a0; padding: 2px 4px; vertical-align: top; }\r\n"
                          "th { background: #e8e8e8; }\r\n"
                          "tr.footer td { font-weight: bold; }\r\n"
                          "</style>\r\n</head>\r\n<body>\r\n<table>\r\n<colgroup>");
    // One opening <td> tag per column, built once and reused for every body row.
    std::vector<QByteArray> cellOpen;
    for (int column = 0; column < columns; ++column) {
        head += QByteArrayLiteral("<col style=\"width:") + QByteArray::number(content.columnWidth(column)) +
                QByteArrayLiteral("px\">");
        cellOpen.push_back(QByteArrayLiteral("<td") + alignAttribute(content, column) + '>');
    }
    head += QByteArrayLiteral("</colgroup>\r\n");

    auto writeRow = [&content, &cellOpen, columns](QByteArray& out, int row) {
        // A negative row stands for the column titles, written as <th> cells without alignment.
        if (row < 0) {
            out += QByteArrayLiteral("<tr>");
            for (int column = 0; column < columns; ++column) {
                out += QByteArrayLiteral("<th>");
                appendEscaped(out, content.columnTitle(column));
                out += QByteArrayLiteral("</th>");
            }
            out += QByteArrayLiteral("</tr>\r\n");
            return;
        }
        // Footer rows get class "footer", which the stylesheet above sets in bold.
        out += gridBodyRowIsFooter(content, row) ? QByteArrayLiteral("<tr class=\"footer\">")
                                                 : QByteArrayLiteral("<tr>");
        for (int column = 0; column < columns; ++column) {
            out += cellOpen[std::size_t(column)];
            appendEscaped(out, gridBodyCell(content, row, column));
            out += QByteArrayLiteral("</td>");
        }
        out += QByteArrayLiteral("</tr>\r\n");
    };
    return writeGridThroughSink(path, content, progress, head, writeRow,
                                QByteArrayLiteral("</table>\r\n</body>\r\n</html>\r\n"));
}

} // namespace nv
