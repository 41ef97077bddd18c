#pragma once

#include <QByteArray>
#include <QString>

namespace nv {

/// Bytes that order texts the way users of this system have always seen them ordered: the GBK
/// encoding of the text (so 办公 comes before 财务), a character outside GBK as its UTF-8 bytes.
/// The tree control, the engine's collation "GBK" and whatever else sorts Chinese names use it, so
/// their orders agree.
QByteArray gbkBytes(const QString& text);

/// Compares the GBK bytes of two texts: negative, 0 or positive.
int compareGbk(const QString& a, const QString& b);

} // namespace nv
