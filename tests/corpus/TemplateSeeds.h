#pragma once

// Expected values that come from the template's own initial rows (menus, function tree, import map,
// list headings), read from the schema library so that the cases follow the template.

#include "schema/TemplateData.h"

#include <QString>
#include <QVector>
#include <algorithm>

namespace nv::corpus {

/// The template's initial rows of one table (none when the template has none).
inline SeedRows templateSeed(const QString& table) {
    SeedRows merged{table, {}, {}};
    for (const SeedRows& seed : templateRows(QStringLiteral("2026-01-31"))) {
        if (seed.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        merged.columns = seed.columns;
        merged.rows += seed.rows;
    }
    return merged;
}

/// The value of a named column in a seed row; a null QVariant when the seed leaves the column out.
inline QVariant seedValue(const SeedRows& seed, const QVariantList& row, const QString& column) {
    const qsizetype index = seed.columns.indexOf(column);
    return index < 0 ? QVariant() : row.at(index);
}

/// Seed rows ordered by a column compared as text, as the engine orders a text column.
inline QVector<QVariantList> seedRowsOrderedBy(const SeedRows& seed, const QString& column) {
    QVector<QVariantList> rows = seed.rows;
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        const QVariant va = seedValue(seed, a, column);
        const QVariant vb = seedValue(seed, b, column);
        if (va.typeId() == QMetaType::Int && vb.typeId() == QMetaType::Int)
            return va.toInt() < vb.toInt();
        return va.toString() < vb.toString();
    });
    return rows;
}

} // namespace nv::corpus
