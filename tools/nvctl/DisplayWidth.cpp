/*
 * Measures how many terminal columns a text takes and pads strings to a column width by that
 * measure. displayWidth joins surrogate pairs into code points and sums codePointWidth, which
 * gives 0 for control, zero-width and non-spacing or enclosing mark characters, 2 for code points
 * inside a kWide range and 1 otherwise; padRight and padLeft add blanks for the difference.
 */
#include "DisplayWidth.h"

#include <QChar>
#include <algorithm>
#include <iterator>

namespace nv::nvctl {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

/// Code points that terminals draw two columns wide (East Asian Width W and F).
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// kWide must stay sorted by first, with no overlaps: upper_bound finds the first range starting
// above the code point, and only the range before it can hold it. 0x4E2D lands before {0xA000..}
// and falls inside {0x4E00, 0x9FFF}, so it is wide; 0xE9 lands at the beginning and is not.
bool isWide(char32_t codePoint) {
    const auto it = std::upper_bound(std::begin(kWide), std::end(kWide), codePoint,
                                     [](char32_t value, const Range& range) { return value < range.first; });
    return it != std::begin(kWide) && codePoint <= std::prev(it)->last;
}

// Zero or negative counts give an empty string, so text as wide as the target or wider is left
// unpadded.
QString blanks(int count) {
    return count > 0 ? QString(count, QLatin1Char(' ')) : QString();
}

} // namespace

int codePointWidth(char32_t codePoint) {
    // C0 controls, DEL and the C1 controls take no columns.
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0))
        return 0;
    if (codePoint == 0x200B || (codePoint >= 0x200C && codePoint <= 0x200F))
        return 0; // zero-width space, joiners and marks
    switch (QChar::category(codePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        return 0;
    default:
        break;
    }
    return isWide(codePoint) ? 2 : 1;
}

int displayWidth(QStringView text) {
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate without its partner is measured as a code unit of its own.
        char32_t codePoint = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(c, text.at(++i));
        width += codePointWidth(codePoint);
    }
    return width;
}

QString padRight(const QString& text, int width) {
    return text + blanks(width - displayWidth(text));
}

QString padLeft(const QString& text, int width) {
    return blanks(width - displayWidth(text)) + text;
}

} // namespace nv::nvctl
