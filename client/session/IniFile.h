#pragma once

#include <QString>
#include <QStringList>

namespace nv {

// Ini files as the desktop's profile functions treat them: section and key names are compared without
// regard to case and without the blanks around them, a write changes one line and keeps every other
// line (comments, other sections, their order) as it was.

/// The file's lines without their line ends (UTF-8); empty when the file is missing or unreadable.
QStringList readTextLines(const QString& path);

/// The value of `key` in `section`, blanks around it removed; empty when the file, the section or the
/// key is missing.
QString readIniValue(const QString& path, const QString& section, const QString& key);

/// Sets `key` in `section` to `value`: replaces the key's line when the section has one, else adds the
/// line at the end of the section, else adds the section at the end of the file (creating the file).
/// Throws ClientError when the file cannot be written.
void writeIniValue(const QString& path, const QString& section, const QString& key, const QString& value);

} // namespace nv
