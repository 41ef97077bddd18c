/*
 * Builds and splits the SQL-script text of a table export. BuildTableScript reads the whole table
 * through the given query dataset, writes a delete statement and then one insert line per row,
 * formatting each value with scriptValue. splitTableScript reverses the line layout: it cuts
 * statements at line breaks that lie outside single quotes. scriptFileName only adds the file
 * extension.
 */
#include "ComJbzlScript.h"

#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

namespace nv {

namespace {

// Each insert line already ends in kLineEnd and the joining loop adds another, so consecutive rows
// are separated by an empty line.
const QString kLineEnd = QStringLiteral("\r\n");

/// Removes blanks and control characters at both ends (every character up to U+0020).
QString trimControls(const QString& text) {
    // Scans inward from both ends; "\t ab \r\n" gives begin 2 and end 4, so "ab". Text made only
    // of blanks ends with begin equal to end and yields an empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// Only these types are quoted; numbers and yes/no values are written as their bare display text.
bool isQuoted(FieldType type) {
    switch (type) {
    case FieldType::Text:
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Memo:
        return true;
    default:
        return false;
    }
}

} // namespace

QString scriptValue(const Field& field) {
    // The binary check comes first, so a blob's display text is never read.
    if (field.dataType() == FieldType::Blob || field.isNull())
        return QStringLiteral("Null");
    const QString text = field.displayText();
    if (!isQuoted(field.dataType()))
        return text;
    QString quoted = trimControls(text);
    // Quotes are doubled after trimming, so O'Brien becomes 'O''Brien'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString BuildTableScript(ClientDataSet& query, const QString& tableName) {
    // The query is closed, given the new statement and opened again, so its previous rows are
    // dropped.
    query.close();
    query.setCommandText(QStringLiteral("select * from ") + tableName);
    query.open();
    // If the dataset is not active after opening, or the table has no rows, the result is empty
    // and carries not even the delete line.
    if (!query.active() || query.isEmpty())
        return {};
    QStringList lines;
    lines << QStringLiteral("delete from ") + tableName;
    QStringList names;
    for (int i = 0; i < query.fieldCount(); ++i)
        names << query.field(i).fieldName();
    // The column list is built once in field order, and the values below follow the same order, so
    // the positions match.
    const QString columns = QStringLiteral("insert into ") + tableName + QLatin1Char('(') +
                            names.join(QLatin1Char(',')) + QStringLiteral(") ");
    // For table T with fields ID and NAME and the row (1, a), this writes "insert into T(ID,NAME)
    // Values(1,'a') " followed by CR LF.
    for (query.first(); !query.eof(); query.next()) {
        QString values = QStringLiteral("Values(");
        for (int i = 0; i < query.fieldCount(); ++i) {
            const Field& field = query.field(i);
            QString value = scriptValue(field);
            // Binary values: "Null" in the first place, "null" after a comma.
            if (field.dataType() == FieldType::Blob && i > 0)
                value = QStringLiteral("null");
            if (i > 0)
                values += QLatin1Char(',');
            values += value;
        }
        lines << columns + values + QStringLiteral(") ") + kLineEnd;
    }
    QString script;
    for (const QString& line : lines)
        script += line + kLineEnd;
    return script;
}

QString scriptFileName(const QString& chosen) {
    return chosen + QStringLiteral(".txt");
}

QStringList splitTableScript(const QString& script) {
    QStringList statements;
    QString current;
    bool inQuote = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        // A doubled quote toggles twice, so '' inside a value leaves inQuote as it was.
        if (c == QLatin1Char('\''))
            inQuote = !inQuote;
        // CR and LF each end a piece, so a CR LF pair also yields an empty piece, which the
        // trimmed check drops.
        if (!inQuote && (c == QLatin1Char('\r') || c == QLatin1Char('\n'))) {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // A last statement with no line break after it is still kept.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

} // namespace nv
