#pragma once

#include <QFont>
#include <QHash>
#include <QString>

namespace nv {

/// Characters a PDF's text maps should give instead of the ones Qt's PDF writer chose. The writer
/// maps each glyph back to the lowest character the font draws with it, and CJK fonts draw a Kangxi
/// or supplementary radical (⽂ U+2F42, ⻚ U+2EDA) with the glyph of the ideograph it stands for
/// (文, 页): the text of such a PDF reads and searches as radicals. The map takes every radical the
/// font draws with the glyph of an ideograph to that ideograph (and Kangxi radicals the font lacks to
/// their compatibility form).
QHash<char16_t, char16_t> radicalIdeographs(const QFont& font);

/// Rewrites the text maps (ToUnicode CMaps) of the PDF file at `path` so that each glyph reads as the
/// character `map` gives for the one written, keeping the rest of the file and its cross-reference
/// table intact. False when the file cannot be read or written or is not laid out as Qt writes PDFs.
bool remapPdfText(const QString& path, const QHash<char16_t, char16_t>& map);

/// The text map (a CMap's body from its first "begincmap" to its "endcmap") with every target
/// character mapped through `map`, written as single-glyph entries.
QByteArray remapCMap(const QByteArray& cmap, const QHash<char16_t, char16_t>& map);

} // namespace nv
