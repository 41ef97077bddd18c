#pragma once

#include <QString>

namespace nv {

/// Quotes an identifier for the engine's own SQL dialect: "name" with inner double quotes doubled.
/// Every generated statement (schema, providers, change-set resolution, savepoints) quotes through here.
inline QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace nv
