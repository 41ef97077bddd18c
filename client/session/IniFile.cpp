#include "IniFile.h"

#include "client/data/ClientError.h"

#include <QFile>
#include <QSaveFile>
#include <optional>

namespace nv {

namespace {

/// The name of a section header line ("[name]"), or none for any other line.
std::optional<QString> sectionName(const QString& line) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype end = trimmed.indexOf(QLatin1Char(']'));
    if (end < 0)
        return std::nullopt;
    return trimmed.mid(1, end - 1).trimmed();
}

/// Whether the line sets `key` (comment lines starting with ";" set nothing).
bool setsKey(const QString& line, const QString& key) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    return equals >= 0 && trimmed.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

bool sameName(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

/// First line of the section named `section` (the line after its header), or -1.
qsizetype sectionStart(const QStringList& lines, const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QString> name = sectionName(lines.at(i));
        if (name && sameName(*name, section))
            return i + 1;
    }
    return -1;
}

/// The line after the last line of the section that starts at `start`.
qsizetype sectionEnd(const QStringList& lines, qsizetype start) {
    qsizetype end = start;
    while (end < lines.size() && !sectionName(lines.at(end)))
        ++end;
    return end;
}

} // namespace

QStringList readTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the line end of the last line
    return lines;
}

QString readIniValue(const QString& path, const QString& section, const QString& key) {
    const QStringList lines = readTextLines(path);
    const qsizetype start = sectionStart(lines, section);
    if (start < 0)
        return QString();
    const qsizetype end = sectionEnd(lines, start);
    for (qsizetype i = start; i < end; ++i) {
        if (setsKey(lines.at(i), key)) {
            const QString& line = lines.at(i);
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
        }
    }
    return QString();
}

void writeIniValue(const QString& path, const QString& section, const QString& key, const QString& value) {
    QStringList lines = readTextLines(path);
    const QString entry = key + QLatin1Char('=') + value;
    const qsizetype start = sectionStart(lines, section);
    if (start < 0) {
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(entry);
    } else {
        const qsizetype end = sectionEnd(lines, start);
        qsizetype found = -1;
        for (qsizetype i = start; i < end && found < 0; ++i)
            if (setsKey(lines.at(i), key))
                found = i;
        if (found >= 0) {
            lines[found] = entry;
        } else {
            // After the section's last line that is not blank, so that the blank line before the next
            // section stays where it was.
            qsizetype at = end;
            while (at > start && lines.at(at - 1).trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ClientError(QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!file.commit())
        throw ClientError(QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
}

} // namespace nv
