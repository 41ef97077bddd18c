#pragma once

// Compact writing of table layouts: runs of columns of one type in table order.

#include "TableDef.h"

namespace nv {

/// Collects columns in order; each call appends a run of columns of one type.
class ColumnsBuilder {
public:
    ColumnsBuilder& text(const QStringList& names, int size) { return add(names, FieldType::Text, size); }
    ColumnsBuilder& integer(const QStringList& names) { return add(names, FieldType::Integer); }
    ColumnsBuilder& smallInt(const QStringList& names) { return add(names, FieldType::SmallInt); }
    ColumnsBuilder& floating(const QStringList& names) { return add(names, FieldType::Float); }
    ColumnsBuilder& decimal(const QStringList& names) { return add(names, FieldType::Decimal); }
    ColumnsBuilder& dateTime(const QStringList& names) { return add(names, FieldType::DateTime); }
    ColumnsBuilder& date(const QStringList& names) { return add(names, FieldType::Date); }
    ColumnsBuilder& yesNo(const QStringList& names) { return add(names, FieldType::Boolean); }
    ColumnsBuilder& memo(const QStringList& names) { return add(names, FieldType::Memo); }
    ColumnsBuilder& blob(const QStringList& names) { return add(names, FieldType::Blob); }
    ColumnsBuilder& autoNumber(const QString& name) { return add({name}, FieldType::AutoNumber); }

    QVector<ColumnDef> columns() const { return m_columns; }

private:
    ColumnsBuilder& add(const QStringList& names, FieldType type, int size = 0) {
        for (const QString& name : names)
            m_columns.append(ColumnDef{name, type, size});
        return *this;
    }

    QVector<ColumnDef> m_columns;
};

/// The names prefix + first … prefix + last ("S_zdy1" … "S_zdy7").
inline QStringList numberedNames(const QString& prefix, int first, int last) {
    QStringList names;
    for (int i = first; i <= last; ++i)
        names.append(prefix + QString::number(i));
    return names;
}

} // namespace nv
