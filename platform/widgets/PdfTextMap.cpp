/*
 * Rewrites the ToUnicode text maps in a PDF written by Qt so that glyphs reading as CJK radicals
 * read as their ideographs. radicalIdeographs() builds the radical-to-ideograph table from a font.
 * remapPdfText() finds each uncompressed CMap stream, passes its bytes through remapCMap(), and
 * records each change as an Edit that replaces old bytes with new ones. Because the new CMaps
 * change lengths, it also records edits for each stream's /Length, every in-use cross-reference
 * offset and the startxref number, all computed with shifted(). It then splices every edit into
 * one copy of the file in ascending order.
 */
#include "PdfTextMap.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <map>
#include <vector>

namespace nv {

namespace {

// Radical blocks: CJK Radicals Supplement and Kangxi Radicals.
constexpr char16_t FirstRadical = 0x2E80;
constexpr char16_t LastRadical = 0x2FDF;

bool isRadical(char16_t c) {
    return c >= FirstRadical && c <= LastRadical;
}

// The code units of a CMap hex string ("<6587>", "<D840DC00>").
QString hexText(const QByteArray& hex) {
    // Four hex digits per UTF-16 code unit, so a surrogate pair stays two units; a trailing group
    // shorter than four digits is dropped.
    QString text;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        text.append(QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16))));
    return text;
}

QByteArray textHex(const QString& text) {
    QByteArray hex;
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

// The hex strings of one line of a CMap, and whether it opens an array.
std::vector<QByteArray> hexTokens(const QByteArray& line, bool* array) {
    // A '[' anywhere on the line marks the bfrange form that lists one target per glyph.
    std::vector<QByteArray> tokens;
    *array = line.contains('[');
    for (qsizetype at = line.indexOf('<'); at >= 0; at = line.indexOf('<', at + 1)) {
        const qsizetype end = line.indexOf('>', at);
        if (end < 0)
            break;
        tokens.push_back(line.mid(at + 1, end - at - 1).trimmed());
        at = end;
    }
    return tokens;
}

struct Edit {
    qsizetype at = 0;
    qsizetype length = 0;
    QByteArray text;
};

// Where the old file's byte `offset` is after the edits.
qsizetype shifted(qsizetype offset, const std::vector<Edit>& edits) {
    // Only edits starting before the offset count. Example: edits growing 30 bytes at 100 and
    // shrinking 4 bytes at 900 move offset 1000 to 1026 and offset 500 to 530.
    qsizetype delta = 0;
    for (const Edit& edit : edits)
        if (edit.at < offset)
            delta += edit.text.size() - edit.length;
    return offset + delta;
}

} // namespace

QHash<char16_t, char16_t> radicalIdeographs(const QFont& font) {
    QHash<char16_t, char16_t> map;
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    QHash<quint32, char16_t> ideographOfGlyph;
    if (raw.isValid()) {
        QString ideographs;
        // Every ideograph of the basic CJK block is looked up, and each glyph keeps the lowest
        // ideograph drawn with it; glyph 0 is the font's missing glyph and is skipped.
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
            ideographs.append(QChar(c));
        const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            if (glyphs[i] != 0 && !ideographOfGlyph.contains(glyphs[i]))
                ideographOfGlyph.insert(glyphs[i], ideographs.at(i).unicode());
    }
    for (char16_t c = FirstRadical; c <= LastRadical; ++c) {
        const QString radical(QChar{c});
        if (raw.isValid()) {
            const QList<quint32> glyph = raw.glyphIndexesForString(radical);
            // A radical that shares a glyph with an ideograph maps to that ideograph; otherwise
            // the compatibility form is tried.
            if (!glyph.isEmpty() && glyph.first() != 0 && ideographOfGlyph.contains(glyph.first())) {
                map.insert(c, ideographOfGlyph.value(glyph.first()));
                continue;
            }
        }
        const QString compatible = radical.normalized(QString::NormalizationForm_KC);
        // A radical whose normalized form is itself or longer than one unit stays out of the map.
        if (compatible.size() == 1 && compatible.at(0) != radical.at(0))
            map.insert(c, compatible.at(0).unicode());
    }
    return map;
}

QByteArray remapCMap(const QByteArray& cmap, const QHash<char16_t, char16_t>& map) {
    const QList<QByteArray> lines = cmap.split('\n');
    QByteArray head;
    QByteArray tail;
    // std::map keeps glyph ids sorted and lets a later entry for a glyph replace an earlier one.
    std::map<uint, QString> glyphs; // glyph → text, in glyph order
    // Head is everything before the first block, Char and Range are inside blocks, Between follows
    // a block's end, and Tail starts at endcmap or at the first other non-empty line after a
    // block.
    enum class Part { Head, Char, Range, Between, Tail } part = Part::Head;
    for (const QByteArray& line : lines) {
        const QByteArray word = line.trimmed();
        if (part == Part::Tail) {
            tail += line + '\n';
            continue;
        }
        if (word.endsWith("beginbfchar")) {
            part = Part::Char;
            continue;
        }
        if (word.endsWith("beginbfrange")) {
            part = Part::Range;
            continue;
        }
        if (word == "endbfchar" || word == "endbfrange") {
            part = Part::Between;
            continue;
        }
        if (word == "endcmap" || (part == Part::Between && !word.isEmpty())) {
            part = Part::Tail;
            tail += line + '\n';
            continue;
        }
        if (part == Part::Head) {
            head += line + '\n';
            continue;
        }
        bool array = false;
        const std::vector<QByteArray> tokens = hexTokens(word, &array);
        if (part == Part::Char && tokens.size() == 2) {
            glyphs[tokens[0].toUInt(nullptr, 16)] = hexText(tokens[1]);
        } else if (part == Part::Range && tokens.size() >= 3) {
            const uint first = tokens[0].toUInt(nullptr, 16);
            const uint last = tokens[1].toUInt(nullptr, 16);
            // Every range is expanded to single glyphs, and all of them are written back as bfchar
            // entries.
            for (uint glyph = first; glyph <= last; ++glyph) {
                const std::size_t index = glyph - first;
                if (array) {
                    if (2 + index < tokens.size())
                        glyphs[glyph] = hexText(tokens[2 + index]);
                } else {
                    // In the non-array form the last code unit counts up with the glyph: <0003>
                    // <0005> <0041> gives 3→A, 4→B, 5→C.
                    QString text = hexText(tokens[2]);
                    if (!text.isEmpty())
                        text.back() = QChar(char16_t(text.back().unicode() + index));
                    glyphs[glyph] = text;
                }
            }
        }
    }
    // Splitting gave one line more than there are line ends.
    if (tail.endsWith('\n'))
        tail.chop(1);

    QByteArray body;
    // Example: 250 glyphs give blocks of 100, 100 and 50 entries.
    constexpr int PerBlock = 100; // a CMap's bfchar block holds at most 100 entries
    auto it = glyphs.begin();
    while (it != glyphs.end()) {
        QByteArray block;
        int count = 0;
        for (; it != glyphs.end() && count < PerBlock; ++it, ++count) {
            QString text = it->second;
            for (QChar& c : text)
                if (isRadical(c.unicode()) && map.contains(c.unicode()))
                    c = QChar(map.value(c.unicode()));
            block += '<' + QByteArray::number(it->first, 16).rightJustified(4, '0').toUpper() + "> <" +
                     textHex(text) + ">\n";
        }
        body += QByteArray::number(count) + " beginbfchar\n" + block + "endbfchar\n";
    }
    return head + body + tail;
}

bool remapPdfText(const QString& path, const QHash<char16_t, char16_t>& map) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pdf = in.readAll();
    in.close();

    // Each text map is an uncompressed stream "<< /Length n >> stream … begincmap … endcmap … endstream".
    std::vector<Edit> edits;
    // Anchored at the end, so the dictionary's last key must be /Length with a direct number,
    // followed by the stream keyword and its line end.
    static const QRegularExpression lengthPattern(
        QStringLiteral("/Length\\s+(\\d+)\\s*>>\\s*stream\\r?\\n$"));
    for (qsizetype at = pdf.indexOf("begincmap"); at >= 0; at = pdf.indexOf("begincmap", at + 1)) {
        const qsizetype streamWord = pdf.lastIndexOf("stream", at);
        const qsizetype dict = pdf.lastIndexOf("<<", streamWord);
        if (streamWord < 0 || dict < 0)
            return false;
        // Skips the six letters of "stream" and a "\r\n" or "\n" line end to reach the first data
        // byte.
        qsizetype start = streamWord + 6;
        if (pdf.at(start) == '\r')
            ++start;
        if (pdf.at(start) != '\n')
            return false;
        ++start;
        const QString header = QString::fromLatin1(pdf.mid(dict, start - dict));
        const QRegularExpressionMatch length = lengthPattern.match(header);
        if (!length.hasMatch())
            return false;
        const qsizetype oldLength = length.captured(1).toLongLong();
        if (start + oldLength > pdf.size())
            return false;
        const QByteArray cmap = pdf.mid(start, oldLength);
        const QByteArray remapped = remapCMap(cmap, map);
        const qsizetype numberAt = dict + length.capturedStart(1);
        // Two edits per stream, one for the /Length digits and one for the data, so the length
        // always matches the rewritten CMap.
        edits.push_back({numberAt, length.capturedLength(1), QByteArray::number(remapped.size())});
        edits.push_back({start, oldLength, remapped});
        at = start + oldLength;
    }
    if (edits.empty())
        return true;

    // The cross-reference table and startxref give the objects' offsets, which move with the edits.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return false;
    // Searching from startxref - 1 skips the "xref" inside "startxref" itself and finds the
    // table's own keyword.
    const qsizetype xref = pdf.lastIndexOf("xref", startxref - 1);
    // The table must come after every stream edit, because its new position is found by shifting
    // it past them.
    if (xref < 0 || xref <= edits.back().at)
        return false;
    qsizetype pos = pdf.indexOf('\n', xref) + 1;
    const qsizetype trailer = pdf.indexOf("trailer", xref);
    if (pos <= 0 || trailer < 0)
        return false;
    while (pos < trailer) {
        const qsizetype lineEnd = pdf.indexOf('\n', pos);
        const QList<QByteArray> subsection = pdf.mid(pos, lineEnd - pos).trimmed().split(' ');
        if (subsection.size() != 2)
            return false;
        const int count = subsection[1].toInt();
        pos = lineEnd + 1;
        // Entries are 20 bytes: ten offset digits, a space, five generation digits, a space, 'n'
        // or 'f' at index 17, and a two-byte line end. Offset 1200 after one earlier 30-byte
        // growth is written 0000001230, so entry sizes never change.
        for (int i = 0; i < count; ++i, pos += 20) {
            if (pdf.at(pos + 17) == 'n') {
                const qsizetype offset = pdf.mid(pos, 10).toLongLong();
                edits.push_back(
                    {pos, 10, QByteArray::number(shifted(offset, edits)).rightJustified(10, '0')});
            }
        }
    }
    const qsizetype numberStart = pdf.indexOf('\n', startxref) + 1;
    const qsizetype numberEnd = pdf.indexOf('\n', numberStart);
    if (numberStart <= 0 || numberEnd < 0)
        return false;
    edits.push_back({numberStart, numberEnd - numberStart, QByteArray::number(shifted(xref, edits))});

    // The splice below needs ascending, non-overlapping edits: each one copies the untouched bytes
    // up to its position, then adds its text, then skips its old bytes.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    QByteArray out;
    out.reserve(pdf.size() + 4096);
    qsizetype copied = 0;
    for (const Edit& edit : edits) {
        out += pdf.mid(copied, edit.at - copied);
        out += edit.text;
        copied = edit.at + edit.length;
    }
    out += pdf.mid(copied);

    // QSaveFile writes to a temporary file and replaces the original only on commit, so a failed
    // write leaves the PDF as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size())
        return false;
    return file.commit();
}

} // namespace nv
