/*
 * Turns workbook rows into SQL text for an import. resolveMapping marks which mapping entries have
 * a matching sheet heading and at which column. readRow copies those cells into the mapping. The
 * statement builders turn the current values into delete, insert or update-plus-insert text, keyed
 * on the first mapping entry. buildImportBatch walks the rows and collects statements with the
 * sheet row each came from. checkImportRows walks the same rows to report non-numbers and repeated
 * keys.
 */
#include "ImportStatements.h"

#include <QSet>

namespace nv {

void resolveMapping(TAryTransInfo& mapping, const QList<WorkbookHeading>& headings) {
    // Every entry is reset first, so entries whose heading is gone end up unselected with column
    // 0.
    for (TTransInfor& info : mapping) {
        info.Selected = false;
        info.ExcelCol = 0;
        for (const WorkbookHeading& heading : headings) {
            // Compared case-insensitively, and the first heading that matches wins. An empty
            // ExcelField is never selected.
            if (!info.ExcelField.isEmpty() &&
                info.ExcelField.compare(heading.text, Qt::CaseInsensitive) == 0) {
                info.Selected = true;
                info.ExcelCol = heading.column;
                break;
            }
        }
    }
}

QString quoteSqlText(const QString& text) {
    QString doubled = text;
    // Quotes are doubled, so O'Brien becomes 'O''Brien'.
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString deleteStatement(const QString& table) {
    return QStringLiteral("Delete  from ") + table;
}

QString insertColumnPart(const QString& table, const TAryTransInfo& mapping, bool withId) {
    QStringList columns;
    // With withId, "id" comes first, matching the running number valueList puts first.
    if (withId)
        columns << QStringLiteral("id");
    for (const TTransInfor& info : mapping) {
        if (info.Selected)
            columns << info.Code;
    }
    return QStringLiteral(" Insert Into ") + table + QLatin1Char('(') + columns.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

namespace {

bool isNumeric(const TTransInfor& info) {
    // Only DataType "F" (either case) counts as numeric.
    return info.DataType.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0;
}

// Text of one value: numbers as they are (Null when empty), everything else quoted as text.
QString sqlValue(const TTransInfor& info) {
    if (isNumeric(info))
        return info.Value.isEmpty() ? QStringLiteral("Null") : info.Value;
    return quoteSqlText(info.Value);
}

} // namespace

QString valueList(const TAryTransInfo& mapping, bool withId, int n) {
    QStringList values;
    if (withId)
        values << QString::number(n);
    for (const TTransInfor& info : mapping) {
        if (info.Selected)
            values << sqlValue(info);
    }
    return values.join(QLatin1Char(','));
}

QString insertValuePart(const TAryTransInfo& mapping, bool withId, int n) {
    return QStringLiteral("  Values(") + valueList(mapping, withId, n) + QLatin1Char(')');
}

namespace {

// "update T set a=…,b=… where key = …" for the selected rows after the key.
QString updateStatement(const QString& table, const TAryTransInfo& mapping) {
    QStringList sets;
    // Starts at 1: entry 0 is the key and goes into the where clause. For example, with code
    // (key), name and price all selected: "update T set name='x',price=3 where code = 'A1'".
    for (std::size_t i = 1; i < mapping.size(); ++i) {
        if (mapping[i].Selected)
            sets << mapping[i].Code + QLatin1Char('=') + sqlValue(mapping[i]);
    }
    if (sets.isEmpty())
        return QString();
    return QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(',')) +
           QStringLiteral(" where ") + mapping.front().Code + QStringLiteral(" = ") +
           sqlValue(mapping.front());
}

// An insert that adds the row only when no row with its key exists yet.
QString insertIfMissing(const QString& table, const TAryTransInfo& mapping, bool withId, int n) {
    // For example: " Insert Into T(id,code,name) select 5,'A1','x' where not exists (select 1 from
    // T where code = 'A1')".
    return insertColumnPart(table, mapping, withId) + QStringLiteral(" select ") +
           valueList(mapping, withId, n) + QStringLiteral(" where not exists (select 1 from ") + table +
           QStringLiteral(" where ") + mapping.front().Code + QStringLiteral(" = ") +
           sqlValue(mapping.front()) + QLatin1Char(')');
}

// Reads the selected cells of `row` into the mapping; false when the key cell is empty.
bool readRow(const Workbook& book, TAryTransInfo& mapping, int row) {
    for (TTransInfor& info : mapping) {
        if (info.Selected)
            info.Value = book.cellText(row, info.ExcelCol).trimmed();
    }
    // An empty key cell marks the end of the data.
    return !mapping.empty() && !mapping.front().Value.isEmpty();
}

} // namespace

// The mapping is taken by value, so the values read per row never reach the caller's copy.
ImportBatch buildImportBatch(const Workbook& book, TAryTransInfo mapping, const QString& table, bool withId,
                             ImportMode mode, const std::function<bool(int, int)>& progress) {
    ImportBatch batch;
    if (mode == ImportMode::Replace) {
        batch.statements << deleteStatement(table);
        // sheetRows runs in step with statements; 0 marks the delete, which has no sheet row.
        batch.sheetRows << 0;
    }
    const int total = book.usedRowCount();
    const QString columnPart = insertColumnPart(table, mapping, withId);
    int n = 0;
    // Reading starts at row 2.
    for (int row = 2; row <= total; ++row) {
        if (progress && !progress(row, total))
            return {};
        if (!readRow(book, mapping, row))
            break;
        // n counts the rows read and is used as the id value: 1 for the first data row.
        ++n;
        if (mode == ImportMode::Replace) {
            batch.statements << columnPart + insertValuePart(mapping, withId, n);
            batch.sheetRows << row;
        } else {
            const QString update = updateStatement(table, mapping);
            if (!update.isEmpty()) {
                batch.statements << update;
                batch.sheetRows << row;
            }
            // In merge mode each row gives an update (when anything is set) and an insert that
            // only adds the row when its key is not there yet.
            batch.statements << insertIfMissing(table, mapping, withId, n);
            batch.sheetRows << row;
        }
    }
    batch.rowsRead = n;
    return batch;
}

QList<ImportRowProblem> checkImportRows(const Workbook& book, TAryTransInfo mapping) {
    QList<ImportRowProblem> problems;
    QSet<QString> keys;
    for (int row = 2; row <= book.usedRowCount(); ++row) {
        if (!readRow(book, mapping, row))
            break;
        for (const TTransInfor& info : mapping) {
            if (!info.Selected || !isNumeric(info) || info.Value.isEmpty())
                continue;
            bool ok = false;
            // Only selected, numeric, non-empty values are checked; an empty one becomes Null when
            // built.
            info.Value.toDouble(&ok);
            if (!ok)
                problems.append({row, info.Name, QStringLiteral("“%1”不是数字").arg(info.Value)});
        }
        const QString& key = mapping.front().Value;
        // A key that repeats an earlier row is reported on the later row, and again for each
        // further repeat.
        if (keys.contains(key))
            problems.append(
                {row, mapping.front().Name, QStringLiteral("关键字段“%1”与前面的行重复").arg(key)});
        keys.insert(key);
    }
    return problems;
}

} // namespace nv
