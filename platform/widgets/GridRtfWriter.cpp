#include "GridRtfWriter.h"

#include "GridWriteSupport.h"

namespace nv {

namespace {

// Screen pixels (96 per inch) to twips (1440 per inch).
constexpr int TwipsPerPixel = 15;

void appendRtfText(QByteArray& out, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        switch (u) {
        case '\\':
            out += "\\\\";
            break;
        case '{':
            out += "\\{";
            break;
        case '}':
            out += "\\}";
            break;
        case '\t':
            out += "\\tab ";
            break;
        // A line break starts a new paragraph of the same cell (\intbl carries over), which word
        // processors and spreadsheet programs both keep as a line break; \line is lost in some.
        case '\r':
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += "\\par ";
            break;
        case '\n':
            out += "\\par ";
            break;
        default:
            if (u < 0x20)
                break; // other control characters have no place in a cell
            if (u < 0x80) {
                out += char(u);
            } else {
                // \uN takes a signed 16-bit number; "?" is what readers without Unicode show.
                out += "\\u";
                out += QByteArray::number(int(qint16(u)));
                out += '?';
            }
        }
    }
}

QByteArray alignment(const GridContent& content, int column) {
    const Qt::Alignment horizontal = content.columnAlignment(column) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        return QByteArrayLiteral("\\qr");
    if (horizontal & Qt::AlignHCenter)
        return QByteArrayLiteral("\\qc");
    return QByteArrayLiteral("\\ql");
}

} // namespace

GridWriteResult writeGridRtf(const GridContent& content, const QString& path,
                             const GridWriteProgress& progress) {
    const int columns = content.columnCount();
    // 宋体 in the font table is written in its code page (936) bytes, as word processors expect.
    const QByteArray head = QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1"
                                              "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
                                              "\\viewkind4\\pard\\plain\\f0\\fs20\r\n");
    // Every row of an RTF table repeats the cells' definition.
    QByteArray rowStart = QByteArrayLiteral("\\trowd\\trgaph60\\trleft0");
    int right = 0;
    for (int column = 0; column < columns; ++column) {
        right += qMax(1, content.columnWidth(column)) * TwipsPerPixel;
        rowStart += QByteArrayLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                      "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx") +
                    QByteArray::number(right);
    }
    rowStart += QByteArrayLiteral("\r\n");
    std::vector<QByteArray> cellOpen;
    for (int column = 0; column < columns; ++column)
        cellOpen.push_back(QByteArrayLiteral("\\pard\\intbl") + alignment(content, column) + ' ');

    auto writeRow = [&content, &rowStart, &cellOpen, columns](QByteArray& out, int row) {
        out += rowStart;
        const bool bold = row < 0;
        for (int column = 0; column < columns; ++column) {
            out += bold ? QByteArrayLiteral("\\pard\\intbl\\qc {\\b ") : cellOpen[std::size_t(column)];
            appendRtfText(out, bold ? content.columnTitle(column) : gridBodyCell(content, row, column));
            out += bold ? QByteArrayLiteral("}\\cell\r\n") : QByteArrayLiteral("\\cell\r\n");
        }
        out += QByteArrayLiteral("\\row\r\n");
    };
    return writeGridThroughSink(path, content, progress, head, writeRow,
                                QByteArrayLiteral("\\pard\\par\r\n}\r\n"));
}

} // namespace nv
